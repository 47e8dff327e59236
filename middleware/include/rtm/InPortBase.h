// The receiving end of a connection: a bounded FIFO of marshalled samples.
#pragma once

#include <atomic>
#include <deque>
#include <mutex>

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

  // Queues a sample of this port's type; when the buffer is full the oldest
  // sample is dropped to make room.
  void push(const CdrSample& sample);
  // Queues a sample from outside the process after checking that it is one
  // value of this port's type; a sample that is not is counted and dropped.
  bool pushForeign(const CdrSample& sample);

  unsigned long droppedCount() const { return m_dropped; }
  unsigned long rejectedCount() const { return m_rejected; }

protected:
  struct Waiting
  {
    CdrSample sample;  // null when nothing waits
    bool foreign;      // from another process: not yet read as a value
  };
  Waiting pop();
  // Counts a foreign sample that turned out to be no value of the type.
  void reject();

private:
  void queue(Waiting waiting);

  const CORBA::TypeCode_var m_typeCode;
  const size_t m_bufferLength;
  mutable std::mutex m_mutex;
  std::deque<Waiting> m_buffer;
  std::atomic<unsigned long> m_dropped{0};
  std::atomic<unsigned long> m_rejected{0};
};
}  // namespace RTC
