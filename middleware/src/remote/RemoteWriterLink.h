// In-port side of a link from an out-port of another process: lets the
// reader list the link and end it. Its watcher asks the writer every second
// whether it still exists, and lets go of a link whose writer is gone.
#pragma once

#include <rtm/idl/generated/Remote.hh>

#include <condition_variable>
#include <mutex>
#include <string>

#include "CallFailure.h"
#include "LinkEnd.h"
#include "LinkThread.h"
#include "rtm/InPortBase.h"

namespace RTC
{
class RemoteWriterLink : public Connection, public std::enable_shared_from_this<RemoteWriterLink>
{
public:
  static void create(InPortBase& reader, RTCRemote::OutPortControl_ptr writer,
                     const std::string& id, const std::string& writerName);
  // Samples come through the in-port's object, never through here.
  bool deliver(const CdrSample&) override { return false; }
  void disconnect() override;
  void startDisconnect() override;
  // Ends the link at this end only, for a writer that ended it at its own.
  void forget();

private:
  RemoteWriterLink(InPortBase& reader, RTCRemote::OutPortControl_ptr writer, const std::string& id,
                   const std::string& writerName);
  // The watcher's loop.
  void watch();
  // Waits until the next question to the writer is due; false once the link
  // has ended.
  bool nextQuestionDue();
  // Starts the end: detaches from the reader's port at once and stops the
  // watcher, which then tells the writer when asked to; false when the end
  // started already. The caller keeps the link alive meanwhile.
  bool letGoOfReader(bool tellWriter);
  // On the watcher, last: tells the writer, when asked to, that the link
  // ended.
  void finishEnd();

  std::mutex m_mutex;
  std::condition_variable m_ended;
  InPortBase* m_reader;
  RTCRemote::OutPortControl_var m_writer;
  PeerLoss m_loss;  // the watcher's own
  LinkEnd m_end;
  // Last: started once everything it uses is there.
  LinkThread m_watcher;
};
}  // namespace RTC
