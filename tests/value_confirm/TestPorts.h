// Test-side ends of the component's ports, connected in-process.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "rtm/DataInPort.h"
#include "rtm/DataOutPort.h"
#include "rtm/idl/BasicDataTypeSkel.h"

// A timed record holding data and the given time stamp.
template <class T, class Data>
T timed(Data data, CORBA::ULong sec = 0, CORBA::ULong nsec = 0)
{
  T record{};
  record.tm.sec = sec;
  record.tm.nsec = nsec;
  record.data = data;
  return record;
}

// Writes samples into one in-port of the component.
template <class T>
class Sender
{
public:
  explicit Sender(RTC::InPortBase& target) : m_port("sender", m_data)
  {
    EXPECT_TRUE(m_port.connect(target));
  }
  void send(const T& sample) { m_port.write(sample); }
  bool isConnected() const { return !m_port.connections().empty(); }

private:
  T m_data{};
  RTC::OutPort<T> m_port;
};

// Collects what one out-port of the component writes.
template <class T>
class Receiver
{
public:
  explicit Receiver(RTC::OutPortBase& source) : m_port("receiver", m_data, 64, false, false, 0, 0)
  {
    EXPECT_TRUE(source.connect(m_port));
  }
  // Every sample received since the last call, oldest first.
  std::vector<T> takeAll()
  {
    std::vector<T> samples;
    while (m_port.read())
      samples.push_back(m_data);
    return samples;
  }
  bool isConnected() const { return !m_port.connections().empty(); }

private:
  T m_data{};
  RTC::InPort<T> m_port;
};
