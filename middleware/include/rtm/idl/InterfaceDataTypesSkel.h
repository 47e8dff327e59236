// The InterfaceDataTypes records; omniidl generates them at build time.
#pragma once
#include <rtm/idl/generated/InterfaceDataTypes.hh>
