// The BasicDataType records; omniidl generates them at build time.
#pragma once
#include <rtm/idl/generated/BasicDataType.hh>
