// The InterfaceDataTypes records; omniidl generates them at build time.
#pragma once
#include <InterfaceDataTypes.hh>
