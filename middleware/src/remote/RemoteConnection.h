// Out-port side of a link to an in-port of another process. The writer only
// queues each sample; the link's own sender hands them over, all that wait
// in one call, so that a slow, stopped or dead reader never holds up the
// writer or its other readers, and a distant one costs no round trip a
// sample.
#pragma once

#include <rtm/idl/generated/Remote.hh>

#include <atomic>
#include <mutex>
#include <string>

#include "CallBudget.h"
#include "CallFailure.h"
#include "LinkEnd.h"
#include "LinkThread.h"
#include "OutgoingQueue.h"
#include "SampleCutter.h"
#include "rtm/OutPortBase.h"

namespace RTC
{
class RemoteConnection : public Connection, public std::enable_shared_from_this<RemoteConnection>
{
public:
  static std::shared_ptr<RemoteConnection> create(OutPortBase& writer,
                                                  RTCRemote::InPortControl_ptr reader,
                                                  const std::string& readerName,
                                                  size_t readerMessageBytes);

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
                   const std::string& readerName, size_t readerMessageBytes);
  // The sender: hands the queued samples over, a call at a time.
  void send();
  // One call to the reader carrying pieces; true once the reader is given
  // up as gone. Once the end started, the call shares its deadline.
  bool put(const std::vector<SamplePiece>& pieces);
  // Counts what the reader answered for each piece; true as put() is.
  bool count(const std::vector<SamplePiece>& pieces, const RTCRemote::PutResultList& results);
  // Every sample with a piece in the call is lost, for why.
  void lose(const std::vector<SamplePiece>& pieces, const std::string& why);
  // After a call the reader did not answer in time: asks with empty calls
  // until it answers, so that samples do not pile up unanswered in a
  // stopped reader; true as put() is.
  bool waitForAnswer();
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
  // Of either end's largest message.
  const size_t m_largestSample;
  // The sender's own.
  SampleCutter m_cutter;
  CallBudget m_budget;
  PeerLoss m_loss;
  LinkEnd m_end;
  // Last: started once everything it uses is there.
  LinkThread m_sender;
};
}  // namespace RTC
