#include "RemoteConnection.h"

#include "rtm/Orb.h"

namespace RTC
{
namespace
{
// As many as an in-port holds, so that a burst the reader would take is not
// cut short here; the byte bound keeps a stopped reader of large images
// from holding much memory.
const size_t kMaxWaitingSamples = 64;
const size_t kMaxWaitingBytes = 64 * 1024 * 1024;
}  // namespace

std::shared_ptr<RemoteConnection> RemoteConnection::create(OutPortBase& writer,
                                                           RTCRemote::InPortControl_ptr reader,
                                                           const std::string& readerName)
{
  std::shared_ptr<RemoteConnection> link(new RemoteConnection(writer, reader, readerName));
  writer.attach(link);
  return link;
}

RemoteConnection::RemoteConnection(OutPortBase& writer, RTCRemote::InPortControl_ptr reader,
                                   const std::string& readerName)
    : Connection(newId(), writer.fullName(), readerName),
      m_writer(&writer),
      m_reader(RTCRemote::InPortControl::_duplicate(reader)),
      m_outgoing(kMaxWaitingSamples, kMaxWaitingBytes),
      m_sender([this] {
        send();
        finishEnd();
      })
{
  boundCalls(m_reader.in());
}

bool RemoteConnection::deliver(const CdrSample& sample)
{
  return m_outgoing.push(sample);
}

void RemoteConnection::send()
{
  unsigned long long sent = 0;
  while (CdrSample sample = nextToSend())
  {
    if (put(++sent, *sample))
    {
      // May be the last to hold the link once the port has let go of it.
      std::shared_ptr<RemoteConnection> self = shared_from_this();
      const std::string why = lastFailure();
      if (end(false))
        reportLostPeer(*this, "reader", why);
      return;
    }
  }
}

bool RemoteConnection::put(unsigned long long number, const cdrMemoryStream& sample)
{
  // Lends the marshalled bytes to the call instead of copying them.
  RTCRemote::CdrData data(static_cast<CORBA::ULong>(sample.bufSize()),
                          static_cast<CORBA::ULong>(sample.bufSize()),
                          static_cast<CORBA::Octet*>(sample.bufPtr()), false);
  try
  {
    switch (m_reader->put(id().c_str(), number, data))
    {
      case RTCRemote::PUT_OK:
        ++m_delivered;
        m_loss.reached();
        return false;
      case RTCRemote::PUT_LATE:
        // A newer sample got there first.
        m_loss.reached();
        return false;
      case RTCRemote::PUT_REJECTED:
        recordFailure("rejected by the reader");
        m_loss.reached();
        return false;
      default:
        recordFailure("the in-port is gone");
        return m_loss.missed(std::chrono::steady_clock::now());
    }
  }
  catch (const CORBA::TIMEOUT& e)
  {
    // Not lost: a call that timed out may be on its way, and a reader that
    // was only slow or stopped takes it later.
    ++m_timeouts;
    return m_loss.failed(e, std::chrono::steady_clock::now());
  }
  catch (const CORBA::Exception& e)
  {
    recordFailure(failureText(e));
    return m_loss.failed(e, std::chrono::steady_clock::now());
  }
}

void RemoteConnection::recordFailure(const std::string& why)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  ++m_failures;
  m_lastFailure = why;
  if (m_writer != nullptr)
    m_writer->countFailedWrite();
}

unsigned long RemoteConnection::failures() const
{
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_failures;
}

std::string RemoteConnection::lastFailure() const
{
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_lastFailure;
}

CdrSample RemoteConnection::nextToSend()
{
  CdrSample sample = m_outgoing.pop();
  m_end.boundCalls(m_reader.in());
  return sample;
}

bool RemoteConnection::end(bool orderly)
{
  std::chrono::steady_clock::time_point deadline;
  {
    // The port waits, if it is ending too, until it is let go of.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_writer == nullptr)
      return false;
    // Held from before the port lets go of it.
    deadline = m_end.start(shared_from_this(), orderly);
    m_writer->detach(this);
    m_writer = nullptr;
  }
  // An orderly end still delivers what was written before it, such as a
  // component's last word from onDeactivated, by the end's deadline.
  if (orderly)
    m_outgoing.closeAfter(deadline);
  else
    m_outgoing.close();
  return true;
}

void RemoteConnection::finishEnd()
{
  // May be the last to hold the link once the port has let go of it.
  std::shared_ptr<void> self =
      m_end.finish(m_reader.in(), [this] { m_reader->detachWriter(id().c_str()); });
}

void RemoteConnection::startDisconnect()
{
  end(true);
}

void RemoteConnection::disconnect()
{
  end(true);
  m_end.waitUntilOver();
}
}  // namespace RTC
