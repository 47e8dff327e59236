#include "PrintingPort.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <iostream>
#include <mutex>

#include "rtm/Orb.h"

namespace RTC
{
namespace
{
// Set in a signal handler on whichever thread takes the signal, read by
// the thread that waits for the samples.
std::atomic<bool> g_interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free,
              "a signal handler may only touch lock-free atomics");

// How long an interrupted print may take to end cleanly. Ending waits for
// every sample the broker is receiving, and a writer stopped half way through
// sending one would hold that up until it goes on.
const unsigned int kEndingSeconds = 1;

void onEndingOverdue(int)
{
  // Every line printed went out with its own flush.
  _exit(0);
}

void onInterrupt(int)
{
  if (!g_interrupted.exchange(true))
    alarm(kEndingSeconds);
}

void catchInterrupts()
{
  struct sigaction action = {};
  action.sa_handler = onInterrupt;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  action.sa_handler = onEndingOverdue;
  sigaction(SIGALRM, &action, nullptr);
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
  static std::once_flag caught;
  std::call_once(caught, catchInterrupts);
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::unique_lock<std::mutex> lock(m_mutex);
  while (!g_interrupted && (m_count == 0 || m_printed < m_count))
  {
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline)
      return false;
    // A signal does not wake the wait: look again soon.
    m_done.wait_until(lock, std::min(deadline, now + std::chrono::milliseconds(100)));
  }
  return true;
}

bool PrintingPort::interrupted() const
{
  return g_interrupted;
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
  cdrMemoryStream sample(data.length() + 8);
  sample.put_octet_array(data.get_buffer(), static_cast<int>(data.length()));
  std::string line;
  if (!m_type.print(sample, line))
    return RTCRemote::PUT_REJECTED;
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_count != 0 && m_printed >= m_count)
    return RTCRemote::PUT_OK;
  if (!m_linkOrder.take(linkId, number))
    return RTCRemote::PUT_LATE;
  std::cout << line << std::endl;
  ++m_printed;
  m_done.notify_all();
  return RTCRemote::PUT_OK;
}
}  // namespace RTC
