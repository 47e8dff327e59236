// The ExtendedDataTypes records; omniidl generates them at build time.
#pragma once
#include <rtm/idl/generated/ExtendedDataTypes.hh>
