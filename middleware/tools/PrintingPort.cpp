#include "PrintingPort.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <iostream>
#include <mutex>

#include "OutputFailure.h"
#include "rtm/Orb.h"

namespace RTC
{
namespace
{
// Why print ends before its count, as the first of them came.
enum Ending : int
{
  kWatching,
  kInterrupted,
  kOutputLost,
};
// Set in a signal handler on whichever thread takes the signal, or by the
// thread that prints; read by the thread that waits for the samples.
std::atomic<int> g_ending{kWatching};
static_assert(std::atomic<int>::is_always_lock_free,
              "a signal handler may only touch lock-free atomics");

// How long print may take to end cleanly once interrupted or without its
// output. Ending waits for every sample the broker is receiving, and a writer
// stopped half way through sending one would hold that up until it goes on.
const unsigned int kEndingSeconds = 1;

// True for the first reason to end only.
bool beginEnding(Ending why)
{
  int watching = kWatching;
  return g_ending.compare_exchange_strong(watching, why);
}

void onEndingOverdue(int)
{
  // Every line printed went out with its own flush, and a lost output was
  // told at once.
  _exit(g_ending == kOutputLost ? 1 : 0);
}

void onInterrupt(int)
{
  if (beginEnding(kInterrupted))
    alarm(kEndingSeconds);
}

void catchSignals()
{
  static std::once_flag caught;
  std::call_once(caught, [] {
    struct sigaction action = {};
    action.sa_handler = onInterrupt;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    action.sa_handler = onEndingOverdue;
    sigaction(SIGALRM, &action, nullptr);
  });
}
}  // namespace

PrintingPort::PrintingPort(const DataTypeText& type, long count) : m_type(type), m_count(count)
{
  m_id = rootPoa()->activate_object(this);
}

void PrintingPort::deactivate()
{
  try
  {
    rootPoa()->deactivate_object(m_id);
  }
  catch (const CORBA::Exception&)
  {
    // Already inactive.
  }
}

RTCRemote::InPortControl_ptr PrintingPort::object()
{
  return _this();
}

bool PrintingPort::waitUntilDone(std::chrono::milliseconds limit)
{
  // From the first wait on: until then an interrupt ends the tool at once.
  catchSignals();
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::unique_lock<std::mutex> lock(m_mutex);
  while (g_ending == kWatching && (m_count == 0 || m_printed < m_count))
  {
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline)
      return false;
    // A signal does not wake the wait: look again soon.
    m_done.wait_until(lock, std::min(deadline, now + std::chrono::milliseconds(100)));
  }
  return true;
}

bool PrintingPort::endingEarly() const
{
  return g_ending != kWatching;
}

bool PrintingPort::outputLost() const
{
  return g_ending == kOutputLost;
}

long PrintingPort::printed()
{
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_printed;
}

char* PrintingPort::name()
{
  return CORBA::string_dup("rtc-ctl.print");
}

char* PrintingPort::dataType()
{
  return CORBA::string_dup(m_type.id.c_str());
}

RTCRemote::PutResult PrintingPort::put(const char* linkId, CORBA::ULongLong number,
                                       const RTCRemote::CdrData& data)
{
  return print(adoptReceivedBytes(const_cast<RTCRemote::CdrData&>(data)), linkId, number);
}

RTCRemote::PutResultList* PrintingPort::putPieces(const char* linkId,
                                                  const RTCRemote::SamplePieceList& pieces)
{
  return m_assembly.take(linkId, pieces,
                         [this](const CdrSample& sample, const std::string& link,
                                unsigned long long number) { return print(sample, link, number); });
}

CORBA::ULong PrintingPort::maxMessageBytes()
{
  return omniORB::giopMaxMsgSize();
}

RTCRemote::PutResult PrintingPort::print(const CdrSample& sample, const std::string& linkId,
                                         unsigned long long number)
{
  std::string line;
  if (!m_type.print(*sample, line))
    return RTCRemote::PUT_REJECTED;
  std::lock_guard<std::mutex> lock(m_mutex);
  if ((m_count != 0 && m_printed >= m_count) || g_ending == kOutputLost)
    return RTCRemote::PUT_OK;
  if (!m_linkOrder.take(linkId, number))
    return RTCRemote::PUT_LATE;
  std::cout << line << std::endl;
  const std::string lost = standardOutputFailure();
  if (lost.empty())
    ++m_printed;
  else if (beginEnding(kOutputLost))
  {
    // Told before the ending starts, which may be cut short.
    std::cerr << "rtc-ctl: " << lost << std::endl;
    catchSignals();
    alarm(kEndingSeconds);
  }
  else
  {
    // Interrupted first: the user no longer wanted the line.
    std::cout.clear();
  }
  m_done.notify_all();
  return RTCRemote::PUT_OK;
}
}  // namespace RTC
