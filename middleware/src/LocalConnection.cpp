#include "LocalConnection.h"

namespace RTC
{
std::shared_ptr<LocalConnection> LocalConnection::create(OutPortBase& writer, InPortBase& reader)
{
  std::shared_ptr<LocalConnection> connection(new LocalConnection(writer, reader));
  writer.attach(connection);
  reader.attach(connection);
  return connection;
}

LocalConnection::LocalConnection(OutPortBase& writer, InPortBase& reader)
    : Connection(newId(), writer.fullName(), reader.fullName()),
      m_writer(&writer),
      m_reader(&reader)
{
}

bool LocalConnection::deliver(const CdrSample& sample)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_reader == nullptr)
    return false;
  m_reader->push(sample);
  return true;
}

void LocalConnection::disconnect()
{
  // Keeps this object alive while the ports let go of it; under the lock, so
  // that a port ending at the same time waits until it is let go of.
  std::shared_ptr<LocalConnection> self = shared_from_this();
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_writer != nullptr)
    m_writer->detach(this);
  if (m_reader != nullptr)
    m_reader->detach(this);
  m_writer = nullptr;
  m_reader = nullptr;
}
}  // namespace RTC
