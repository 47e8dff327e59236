/*
 * A writer port: it links only to readers of its own data type and hands each written sample to
 * all of its links.
 */
#include "rtm/OutPortBase.h"

#include "LocalConnection.h"

namespace RTC
{
OutPortBase::OutPortBase(const std::string& name, const std::string& dataType)
    : PortBase(name, dataType)
{
}

OutPortBase::~OutPortBase()
{
  retire();
}

bool OutPortBase::connect(InPortBase& reader)
{
  if (reader.dataType() != dataType())
    return false;
  LocalConnection::create(*this, reader);
  return true;
}

bool OutPortBase::deliver(const CdrSample& sample)
{
  bool all = true;
  for (const std::shared_ptr<Connection>& connection : connections())
    all = connection->deliver(sample) && all;
  if (!all)
    ++m_failedWrites;
  return all;
}
}  // namespace RTC
