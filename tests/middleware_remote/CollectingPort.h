// An in-port object of the test process: keeps every sample that a remote
// out-port sends it, so that a test can read what crossed the processes.
#pragma once

#include <rtm/idl/generated/Remote.hh>

#include <chrono>
#include <string>
#include <vector>

#include "rtm/CdrSample.h"

namespace remote_test
{
class CollectingPort
{
public:
  // dataType: the repository id the port accepts connections for.
  explicit CollectingPort(const std::string& dataType);
  ~CollectingPort();
  CollectingPort(const CollectingPort&) = delete;
  CollectingPort& operator=(const CollectingPort&) = delete;

  RTCRemote::InPortControl_ptr object();
  // Connects writer, an out-port of another process, to this port; throws
  // with the writer's reason when it refuses.
  void connectFrom(RTCRemote::OutPortControl_ptr writer);
  // The samples received so far, oldest first, once there are count of them
  // or the patience of eventually() has run out.
  std::vector<RTC::CdrSample> waitFor(size_t count);
  // The wall-clock time each sample arrived, oldest first: the k-th is that
  // of the k-th sample waitFor() gives.
  std::vector<std::chrono::system_clock::time_point> arrivalTimes();

  // waitFor, each sample taken as a DataType; a sample that is none is
  // left out, which the count then shows.
  template <class DataType>
  std::vector<DataType> waitForValues(size_t count)
  {
    std::vector<DataType> values;
    for (const RTC::CdrSample& sample : waitFor(count))
    {
      DataType value{};
      if (RTC::unmarshalSample(*sample, value))
        values.push_back(value);
    }
    return values;
  }

private:
  class Servant;
  Servant* m_servant;
  PortableServer::ObjectId_var m_id;
};
}  // namespace remote_test
