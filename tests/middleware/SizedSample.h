// A marshalled sample of a given size, for the tests of a link's queue and
// cutter, which look at sizes only.
#pragma once

#include <memory>
#include <vector>

#include "rtm/CdrSample.h"

namespace middleware_test
{
inline RTC::CdrSample sampleOfSize(size_t bytes)
{
  auto sample = std::make_shared<cdrMemoryStream>(bytes + 8);
  std::vector<CORBA::Octet> content(bytes, 7);
  sample->put_octet_array(content.data(), static_cast<int>(bytes));
  return sample;
}
}  // namespace middleware_test
