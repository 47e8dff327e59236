/*
 * Receives samples that a remote out-port sends and keeps each one, with its wall-clock arrival
 * time, for a test to read. Whole samples come through put, and pieced ones come through
 * putPieces, where an RTC::PieceAssembly joins them; both paths end in keep, which appends under
 * one mutex and wakes any waiter. CollectingPort activates the servant on the root POA when it is
 * built and hands out its reference. It asks writers to connect to that reference and forwards
 * reads to the servant.
 */
#include "CollectingPort.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>

#include "Eventually.h"
#include "rtm/Orb.h"
#include "rtm/PieceAssembly.h"

namespace remote_test
{
class CollectingPort::Servant : public POA_RTCRemote::InPortControl
{
public:
  explicit Servant(const std::string& dataType) : m_dataType(dataType) {}

  char* name() override { return CORBA::string_dup("test.collector"); }
  char* dataType() override { return CORBA::string_dup(m_dataType.c_str()); }
  RTCRemote::PutResult put(const char*, CORBA::ULongLong, const RTCRemote::CdrData& data) override
  {
    // The link id and the sequence number are ignored, so samples are kept in the order they
    // arrive, whatever their numbering.
    return keep(RTC::adoptReceivedBytes(const_cast<RTCRemote::CdrData&>(data)));
  }
  RTCRemote::PutResultList* putPieces(const char* linkId,
                                      const RTCRemote::SamplePieceList& pieces) override
  {
    // The assembly calls the lambda for each sample it completes; the lambda drops the link text
    // and the number and keeps the sample.
    return m_assembly.take(linkId, pieces,
                           [this](const RTC::CdrSample& sample, const std::string&,
                                  unsigned long long) { return keep(sample); });
  }
  CORBA::ULong maxMessageBytes() override { return omniORB::giopMaxMsgSize(); }
  // The port keeps no list of writers, so attaching and detaching change nothing.
  void attachWriter(RTCRemote::OutPortControl_ptr, const char*, const char*) override {}
  void detachWriter(const char*) override {}

  std::vector<RTC::CdrSample> waitFor(size_t count)
  {
    std::unique_lock<std::mutex> lock(m_mutex);
    // wait_for returns at the time-out as well, so the copy may hold fewer than count samples, or
    // more when extra samples came first; callers judge by its size.
    m_arrived.wait_for(lock, middleware_test::kPatience, [&] { return m_samples.size() >= count; });
    return m_samples;
  }

  std::vector<std::chrono::system_clock::time_point> arrivalTimes()
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_arrivals;
  }

private:
  // Sample and time are pushed under one lock, so index k of both vectors always belongs to the
  // same arrival. Every sample is answered PUT_OK.
  RTCRemote::PutResult keep(const RTC::CdrSample& sample)
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_samples.push_back(sample);
    m_arrivals.push_back(std::chrono::system_clock::now());
    m_arrived.notify_all();
    return RTCRemote::PUT_OK;
  }

  const std::string m_dataType;
  RTC::PieceAssembly m_assembly;
  std::mutex m_mutex;
  std::condition_variable m_arrived;
  std::vector<RTC::CdrSample> m_samples;
  std::vector<std::chrono::system_clock::time_point> m_arrivals;
};

CollectingPort::CollectingPort(const std::string& dataType) : m_servant(new Servant(dataType))
{
  m_id = RTC::rootPoa()->activate_object(m_servant);
}

CollectingPort::~CollectingPort()
{
  // The object adapter lets go of the servant once calls in flight end.
  RTC::rootPoa()->deactivate_object(m_id);
  // Drops the reference that new gave the servant in the constructor.
  m_servant->_remove_ref();
}

RTCRemote::InPortControl_ptr CollectingPort::object()
{
  // Each call yields a new reference that the caller owns; connectFrom holds it in a _var.
  return m_servant->_this();
}

void CollectingPort::connectFrom(RTCRemote::OutPortControl_ptr writer)
{
  RTCRemote::InPortControl_var self = object();
  CORBA::String_var id;
  CORBA::String_var refusal = writer->connect(self, id.out());
  // An empty refusal text means the writer accepted; the connection id it returned is not used.
  if (refusal.in()[0] != '\0')
    throw std::runtime_error(std::string("the out-port refused the connection: ") + refusal.in());
}

std::vector<RTC::CdrSample> CollectingPort::waitFor(size_t count)
{
  return m_servant->waitFor(count);
}

std::vector<std::chrono::system_clock::time_point> CollectingPort::arrivalTimes()
{
  return m_servant->arrivalTimes();
}
}  // namespace remote_test
