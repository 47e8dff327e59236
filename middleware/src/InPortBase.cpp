/*
 * Buffers the samples of an in-port, oldest first, bounded by a sample count and a byte total.
 * Local pushes go straight in; a sample from a link is first checked against the port's data type
 * and then against LinkOrder, which refuses numbers that are not newer than the last from that
 * link. Past either bound the oldest samples are dropped and counted, but the newest one always
 * stays, even if alone it passes the byte limit. pop hands samples out in arrival order.
 */
#include "rtm/InPortBase.h"

#include "rtm/FaultReport.h"

namespace RTC
{
namespace
{
// Read by each port when it is built, so setBufferBytes affects only ports built afterwards.
std::atomic<size_t> g_bufferBytes{64 * 1024 * 1024};
}  // namespace

size_t InPortBase::setBufferBytes(size_t bytes)
{
  return g_bufferBytes.exchange(bytes);
}

InPortBase::InPortBase(const std::string& name, CORBA::TypeCode_ptr dataType, int bufferLength)
    : PortBase(name, dataType->id()),
      m_typeCode(CORBA::TypeCode::_duplicate(dataType)),
      m_bufferLength(bufferLength > 0 ? bufferLength : 1),
      m_bufferBytes(g_bufferBytes)
{
}

InPortBase::~InPortBase()
{
  // Before the buffer goes: a delivery in flight finishes first.
  retire();
}

bool InPortBase::isNew() const
{
  // Any waiting sample counts as new.
  return !isEmpty();
}

bool InPortBase::isEmpty() const
{
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_buffer.empty();
}

size_t InPortBase::waiting() const
{
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_buffer.size();
}

void InPortBase::push(const CdrSample& sample)
{
  // Local samples skip the type check and carry an empty link, which LinkOrder always takes; their
  // byte count is the sample's buffer size.
  queue(Waiting{sample, false, sample->bufSize()}, std::string(), 0);
}

bool InPortBase::queue(Waiting waiting, const std::string& link, unsigned long long number)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_linkOrder.take(link, number))
  {
    ++m_dropped;
    return false;
  }
  m_bufferedBytes += waiting.bytes;
  m_buffer.push_back(std::move(waiting));
  // Example: with length 3 and three waiting, a fourth drops the oldest; a single 100 MB sample
  // with a 64 MB limit is still kept.
  while (m_buffer.size() > 1 &&
         (m_buffer.size() > m_bufferLength || m_bufferedBytes > m_bufferBytes))
  {
    m_bufferedBytes -= m_buffer.front().bytes;
    m_buffer.pop_front();
    ++m_dropped;
  }
  return true;
}

bool InPortBase::pushForeign(const CdrSample& sample)
{
  return pushFromLink(sample, std::string(), 0) == Arrival::Queued;
}

InPortBase::Arrival InPortBase::pushFromLink(const CdrSample& sample, const std::string& link,
                                             unsigned long long number)
{
  size_t bytes = 0;
  if (!sample || !isWellFormed(*sample, m_typeCode, bytes))
  {
    reject();
    return Arrival::Rejected;
  }
  return queue(Waiting{sample, true, bytes}, link, number) ? Arrival::Queued : Arrival::Late;
}

void InPortBase::reject()
{
  // Only the first rejection is reported, so a stream of bad messages cannot flood the output.
  if (++m_rejected == 1)
    reportFault(fullName(), "rejected a message that is not one " + dataType() +
                                " (further rejections are only counted)");
}

InPortBase::Waiting InPortBase::pop()
{
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_buffer.empty())
    return Waiting{nullptr, false, 0};
  Waiting oldest = std::move(m_buffer.front());
  m_buffer.pop_front();
  m_bufferedBytes -= oldest.bytes;
  return oldest;
}
}  // namespace RTC
