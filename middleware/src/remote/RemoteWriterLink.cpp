#include "RemoteWriterLink.h"

#include "rtm/Orb.h"

namespace RTC
{
void RemoteWriterLink::create(InPortBase& reader, RTCRemote::OutPortControl_ptr writer,
                              const std::string& id, const std::string& writerName)
{
  std::shared_ptr<RemoteWriterLink> link(new RemoteWriterLink(reader, writer, id, writerName));
  reader.attach(link);
}

RemoteWriterLink::RemoteWriterLink(InPortBase& reader, RTCRemote::OutPortControl_ptr writer,
                                   const std::string& id, const std::string& writerName)
    : Connection(id, writerName, reader.fullName()),
      m_reader(&reader),
      m_writer(RTCRemote::OutPortControl::_duplicate(writer)),
      m_watcher([this] { watch(); })
{
  boundCalls(m_writer.in());
}

void RemoteWriterLink::watch()
{
  std::string why;
  while (nextQuestionDue())
  {
    if (m_loss.writerGone(m_writer.in(), why))
    {
      // May be the last to hold the link once the port has let go of it.
      std::shared_ptr<RemoteWriterLink> self = shared_from_this();
      if (letGoOfReader())
        reportLostPeer(*this, "writer", why);
      return;
    }
  }
}

bool RemoteWriterLink::nextQuestionDue()
{
  std::unique_lock<std::mutex> lock(m_mutex);
  return !m_ended.wait_for(lock, PeerLoss::kWriterQuestionInterval,
                           [this] { return m_reader == nullptr; });
}

bool RemoteWriterLink::letGoOfReader()
{
  {
    // The port waits, if it is ending too, until it is let go of.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_reader == nullptr)
      return false;
    m_reader->detach(this);
    m_reader = nullptr;
  }
  m_ended.notify_all();
  // A question in flight ends within the call time-out.
  m_watcher.finish();
  return true;
}

void RemoteWriterLink::forget()
{
  std::shared_ptr<RemoteWriterLink> self = shared_from_this();
  letGoOfReader();
}

void RemoteWriterLink::disconnect()
{
  std::shared_ptr<RemoteWriterLink> self = shared_from_this();
  if (!letGoOfReader())
    return;
  try
  {
    m_writer->disconnect(id().c_str());
  }
  catch (const CORBA::Exception&)
  {
    // A writer that is gone writes no more.
  }
}
}  // namespace RTC
