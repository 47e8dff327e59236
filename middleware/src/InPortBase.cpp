#include "rtm/InPortBase.h"

#include <iostream>

namespace RTC
{
InPortBase::InPortBase(const std::string& name, CORBA::TypeCode_ptr dataType, int bufferLength)
    : PortBase(name, dataType->id()),
      m_typeCode(CORBA::TypeCode::_duplicate(dataType)),
      m_bufferLength(bufferLength > 0 ? bufferLength : 1)
{
}

InPortBase::~InPortBase()
{
  // Before the buffer goes: a delivery in flight finishes first.
  retire();
}

bool InPortBase::isNew() const
{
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
  queue(Waiting{sample, false});
}

void InPortBase::queue(Waiting waiting)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_buffer.size() >= m_bufferLength)
  {
    m_buffer.pop_front();
    ++m_dropped;
  }
  m_buffer.push_back(std::move(waiting));
}

bool InPortBase::pushForeign(const CdrSample& sample)
{
  if (!sample || !isWellFormed(*sample, m_typeCode))
  {
    reject();
    return false;
  }
  queue(Waiting{sample, true});
  return true;
}

void InPortBase::reject()
{
  if (++m_rejected == 1)
    std::cerr << fullName() << ": rejected a message that is not one " << dataType()
              << " (further rejections are only counted)" << std::endl;
}

InPortBase::Waiting InPortBase::pop()
{
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_buffer.empty())
    return Waiting{nullptr, false};
  Waiting oldest = std::move(m_buffer.front());
  m_buffer.pop_front();
  return oldest;
}
}  // namespace RTC
