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
      m_watcher([this] {
        watch();
        finishEnd();
      })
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
      if (letGoOfReader(false))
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

bool RemoteWriterLink::letGoOfReader(bool tellWriter)
{
  {
    // The port waits, if it is ending too, until it is let go of.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_reader == nullptr)
      return false;
    // Held from before the port lets go of it.
    m_end.start(shared_from_this(), tellWriter);
    m_reader->detach(this);
    m_reader = nullptr;
  }
  m_ended.notify_all();
  return true;
}

void RemoteWriterLink::finishEnd()
{
  // May be the last to hold the link once the port has let go of it.
  std::shared_ptr<void> self =
      m_end.finish(m_writer.in(), [this] { m_writer->disconnect(id().c_str()); });
}

void RemoteWriterLink::forget()
{
  letGoOfReader(false);
}

void RemoteWriterLink::startDisconnect()
{
  letGoOfReader(true);
}

void RemoteWriterLink::disconnect()
{
  letGoOfReader(true);
  m_end.waitUntilOver();
}
}  // namespace RTC
