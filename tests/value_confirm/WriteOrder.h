// Records the order in which several out-ports are written, across ports.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "rtm/OutPortBase.h"

class WriteOrder
{
public:
  explicit WriteOrder(const std::vector<RTC::OutPortBase*>& ports)
  {
    for (RTC::OutPortBase* port : ports)
    {
      auto connection = std::make_shared<Recorder>(*port, m_names);
      port->attach(connection);
      m_recorders.push_back(connection);
    }
  }
  ~WriteOrder()
  {
    for (const std::shared_ptr<Recorder>& recorder : m_recorders)
      recorder->disconnect();
  }

  // The names of the ports written since the last call, in order.
  std::vector<std::string> take()
  {
    std::vector<std::string> names;
    names.swap(m_names);
    return names;
  }

private:
  // A connection that notes the writer's name instead of carrying the sample.
  class Recorder : public RTC::Connection
  {
  public:
    Recorder(RTC::OutPortBase& writer, std::vector<std::string>& names)
        : Connection(newId(), writer.fullName(), "write order"), m_writer(&writer), m_names(names)
    {
    }
    bool deliver(const RTC::CdrSample&) override
    {
      m_names.push_back(m_writer->getName());
      return true;
    }
    void disconnect() override
    {
      if (m_writer == nullptr)
        return;
      RTC::OutPortBase* writer = m_writer;
      m_writer = nullptr;
      writer->detach(this);
    }

  private:
    RTC::OutPortBase* m_writer;
    std::vector<std::string>& m_names;
  };

  std::vector<std::string> m_names;
  std::vector<std::shared_ptr<Recorder>> m_recorders;
};
