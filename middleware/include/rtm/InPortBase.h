// The receiving end of a connection: a FIFO of marshalled samples, bounded
// in count and in bytes.
#pragma once

#include <atomic>
#include <deque>
#include <mutex>

#include "rtm/LinkOrder.h"
#include "rtm/PortBase.h"

namespace RTC
{
class InPortBase : public PortBase
{
public:
  InPortBase(const std::string& name, CORBA::TypeCode_ptr dataType, int bufferLength);
  ~InPortBase() override;

  // True while a sample waits to be read.
  bool isNew() const;
  bool isEmpty() const;
  size_t waiting() const;

  // The bytes that the waiting samples of an in-port made from now on may
  // hold (64 MiB unless set); gives the bound it replaces.
  static size_t setBufferBytes(size_t bytes);

  // Queues a sample of this port's type; while the buffer holds too many
  // samples or bytes, the oldest are dropped. The newest always stays, even
  // when it alone is over the bound.
  void push(const CdrSample& sample);
  // Queues a sample from outside the process after checking that it is one
  // value of this port's type; a sample that is not is counted and dropped.
  bool pushForeign(const CdrSample& sample);

  enum class Arrival
  {
    Queued,
    Rejected,  // not one value of the port's type
    Late       // older than a sample already taken from its link
  };
  // pushForeign for the sample numbered number on link (see LinkOrder); a
  // late one is dropped and counted with the dropped samples.
  Arrival pushFromLink(const CdrSample& sample, const std::string& link, unsigned long long number);

  unsigned long droppedCount() const { return m_dropped; }
  unsigned long rejectedCount() const { return m_rejected; }

protected:
  struct Waiting
  {
    CdrSample sample;  // null when nothing waits
    bool foreign;      // from another process: not yet read as a value
    size_t bytes;      // what it counts against the byte bound
  };
  Waiting pop();
  // Counts a foreign sample that turned out to be no value of the type.
  void reject();

private:
  // False, with the sample dropped, when it is late on its link.
  bool queue(Waiting waiting, const std::string& link, unsigned long long number);

  const CORBA::TypeCode_var m_typeCode;
  const size_t m_bufferLength;
  const size_t m_bufferBytes;
  mutable std::mutex m_mutex;
  std::deque<Waiting> m_buffer;
  LinkOrder m_linkOrder;
  size_t m_bufferedBytes = 0;
  std::atomic<unsigned long> m_dropped{0};
  std::atomic<unsigned long> m_rejected{0};
};
}  // namespace RTC
