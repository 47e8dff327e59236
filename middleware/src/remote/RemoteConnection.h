// Out-port side of a link to an in-port of another process. The writer only
// queues each sample; the link's own sender hands it over, so that a slow,
// stopped or dead reader never holds up the writer or its other readers.
#pragma once

#include <rtm/idl/generated/Remote.hh>

#include <atomic>
#include <mutex>
#include <string>

#include "CallFailure.h"
#include "LinkEnd.h"
#include "LinkThread.h"
#include "OutgoingQueue.h"
#include "rtm/OutPortBase.h"

namespace RTC
{
class RemoteConnection : public Connection, public std::enable_shared_from_this<RemoteConnection>
{
public:
  static std::shared_ptr<RemoteConnection> create(OutPortBase& writer,
                                                  RTCRemote::InPortControl_ptr reader,
                                                  const std::string& readerName);

  // Queues the sample; false once the link has ended.
  bool deliver(const CdrSample& sample) override;
  void disconnect() override;
  void startDisconnect() override;
  unsigned long failures() const override;
  std::string lastFailure() const override;
  unsigned long timeouts() const override { return m_timeouts; }
  unsigned long dropped() const override { return m_outgoing.dropped(); }
  // Samples the reader has taken.
  unsigned long delivered() const { return m_delivered; }

private:
  RemoteConnection(OutPortBase& writer, RTCRemote::InPortControl_ptr reader,
                   const std::string& readerName);
  // The sender: hands the queued samples over one by one.
  void send();
  // The next sample to hand over; once the end started, what is still
  // handed over shares its deadline.
  CdrSample nextToSend();
  // One call to the reader, the sample numbered number on this link; true
  // once the reader is given up as gone.
  bool put(unsigned long long number, const cdrMemoryStream& sample);
  void recordFailure(const std::string& why);
  // Starts the end: detaches from the writer at once and stops the sender,
  // which first hands over the samples waiting when the end is orderly;
  // false when the end started already. The caller keeps the link alive
  // meanwhile.
  bool end(bool orderly);
  // On the sender, last: tells the reader that an orderly end ended the link.
  void finishEnd();

  mutable std::mutex m_mutex;
  OutPortBase* m_writer;
  RTCRemote::InPortControl_var m_reader;
  unsigned long m_failures = 0;
  std::string m_lastFailure;
  std::atomic<unsigned long> m_timeouts{0};
  std::atomic<unsigned long> m_delivered{0};
  OutgoingQueue m_outgoing;
  PeerLoss m_loss;  // the sender's own
  LinkEnd m_end;
  // Last: started once everything it uses is there.
  LinkThread m_sender;
};
}  // namespace RTC
