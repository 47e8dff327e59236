// The BasicDataType records; omniidl generates them at build time.
#pragma once
#include <BasicDataType.hh>
