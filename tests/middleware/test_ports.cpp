// Data ports: every reader gets its own copy of each sample, in order, from a
// bounded buffer; connections are checked, ended at both ends, and survive
// many writers; a malformed message is refused and never read, and a sample
// older than one already taken from its link is dropped.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "rtm/DataInPort.h"
#include "rtm/DataOutPort.h"
#include "rtm/RTObject.h"
#include "rtm/idl/BasicDataTypeSkel.h"
#include "rtm/idl/InterfaceDataTypesSkel.h"

namespace
{
// A writer and a reader of TimedLong, connected, as two components would hold them.
struct LongLink
{
  // EXPECT rather than ASSERT, because a constructor cannot return early; a failed connect is
  // reported and the test carries on.
  LongLink() { EXPECT_TRUE(writer.connect(reader)); }

  // read() fills readValue and returns false once nothing waits, so the loop ends on an empty
  // buffer and collects the samples oldest first.
  std::vector<long> drain()
  {
    std::vector<long> values;
    while (reader.read())
      values.push_back(readValue.data);
    return values;
  }

  RTC::TimedLong writeValue{};
  RTC::OutPort<RTC::TimedLong> writer{"out", writeValue};
  RTC::TimedLong readValue{};
  // The 64 is the sample capacity that the full-buffer test counts on: it expects 64 waiting after
  // 70 writes.
  RTC::InPort<RTC::TimedLong> reader{"in", readValue, 64, false, false, 0, 0};
};

TEST(Ports, DeliversSamplesInTheOrderWritten)
{
  LongLink link;
  // The repeated 1 shows that equal values are each delivered and not merged.
  for (long value : {3, 1, 4, 1, 5})
  {
    link.writeValue.data = static_cast<CORBA::Long>(value);
    EXPECT_TRUE(link.writer.write());
  }
  // isNew is true while samples wait and false once drain has emptied the buffer.
  EXPECT_TRUE(link.reader.isNew());
  EXPECT_EQ(link.drain(), (std::vector<long>{3, 1, 4, 1, 5}));
  EXPECT_TRUE(link.reader.isEmpty());
  EXPECT_FALSE(link.reader.isNew());
}

TEST(Ports, ReadingAnEmptyPortLeavesTheVariableAlone)
{
  LongLink link;
  link.readValue.data = 77;
  link.readValue.tm.sec = 5;
  // With nothing waiting, read() returns false and both the data and the time keep the values set
  // just above.
  EXPECT_FALSE(link.reader.read());
  EXPECT_EQ(link.readValue.data, 77);
  EXPECT_EQ(link.readValue.tm.sec, 5u);
}

TEST(Ports, AFullBufferDropsTheOldestSamples)
{
  LongLink link;
  // Writes the given value instead of the port's bound variable.
  for (long value = 1; value <= 70; ++value)
    link.writer.write(RTC::TimedLong{{0, 0}, static_cast<CORBA::Long>(value)});
  // 70 writes into 64 places: the 6 oldest, values 1 to 6, are dropped, so the first one read is 7
  // and the last is 70.
  EXPECT_EQ(link.reader.waiting(), 64u);
  EXPECT_EQ(link.reader.droppedCount(), 6u);
  const std::vector<long> received = link.drain();
  ASSERT_EQ(received.size(), 64u);
  EXPECT_EQ(received.front(), 7);
  EXPECT_EQ(received.back(), 70);
}

// In-ports made while it lives hold at most bytes of waiting samples.
class ByteBound
{
public:
  // setBufferBytes hands back the bound it replaces; keeping it lets the destructor put it back,
  // so one test's bound never reaches the next.
  explicit ByteBound(size_t bytes) : m_replaced(RTC::InPortBase::setBufferBytes(bytes)) {}
  ~ByteBound() { RTC::InPortBase::setBufferBytes(m_replaced); }
  // Not copyable, so the old bound is restored exactly once.
  ByteBound(const ByteBound&) = delete;
  ByteBound& operator=(const ByteBound&) = delete;

private:
  const size_t m_replaced;
};

// A text sample that marshals to bytes bytes, its text made of the letter
// for index, so that it can be told apart when read.
RTC::TimedString textSample(size_t bytes, int index)
{
  RTC::TimedString value{};
  // The time (8 bytes), the text's length (4) and its closing zero.
  value.data = std::string(bytes - 13, static_cast<char>('a' + index)).c_str();
  return value;
}

// A writer and a reader of TimedString, connected, made under a byte bound.
struct TextLink
{
  explicit TextLink(size_t byteBound) : bound(byteBound) { EXPECT_TRUE(writer.connect(reader)); }

  // The index of each sample read, oldest first.
  std::vector<int> drain()
  {
    std::vector<int> indices;
    while (reader.read())
      indices.push_back(readValue.data.in()[0] - 'a');
    return indices;
  }

  // Declared before the ports, so it is built first and the reader is made while the bound is in
  // force; members are built in the order they are declared.
  ByteBound bound;
  RTC::TimedString writeValue{};
  RTC::OutPort<RTC::TimedString> writer{"out", writeValue};
  RTC::TimedString readValue{};
  RTC::InPort<RTC::TimedString> reader{"in", readValue};
};

struct ByteBoundCase
{
  const char* what;
  size_t bound;
  std::vector<size_t> sampleBytes;  // written in this order
  std::vector<int> kept;            // the indices of the samples left to read
};

TEST(Ports, OverTheByteBoundTheOldestAreDroppedButNeverTheNewest)
{
  // Checks that the 1000-byte sizes the table relies on really marshal to 1000 bytes; if they did
  // not, the bounds below would test nothing.
  ASSERT_EQ(RTC::marshalSample(textSample(1000, 0))->bufSize(), 1000u);
  // With a bound of 2999, three samples of 1000 do not fit, so only the last two are kept and
  // three are dropped; the newest is kept even when it alone is over the bound.
  const std::vector<ByteBoundCase> table{
      {"exactly as many as fit", 3000, {1000, 1000, 1000, 1000, 1000}, {2, 3, 4}},
      {"a byte short of three", 2999, {1000, 1000, 1000, 1000, 1000}, {3, 4}},
      {"small ones behind a large one that fit", 6000, {5000, 500, 500}, {0, 1, 2}},
      {"a small one after a large one", 3000, {5000, 1000}, {1}},
      {"a newest larger than the bound", 3000, {1000, 1000, 5000}, {2}},
      {"each larger than the bound", 500, {1000, 1000, 1000}, {2}},
  };
  for (const ByteBoundCase& row : table)
  {
    TextLink link(row.bound);
    for (size_t i = 0; i < row.sampleBytes.size(); ++i)
      link.writer.write(textSample(row.sampleBytes[i], static_cast<int>(i)));
    // Every written sample that is not left to read must have been counted as dropped.
    EXPECT_EQ(link.reader.droppedCount(), row.sampleBytes.size() - row.kept.size()) << row.what;
    EXPECT_EQ(link.drain(), row.kept) << row.what;
  }
}

TEST(Ports, ReadingASampleFreesItsBytesForTheNext)
{
  TextLink link(2000);
  // With a bound of 2000, two samples of 1000 fill it; reading one frees 1000 bytes, so the third
  // fits and nothing is dropped.
  link.writer.write(textSample(1000, 0));
  link.writer.write(textSample(1000, 1));
  ASSERT_TRUE(link.reader.read());
  link.writer.write(textSample(1000, 2));
  EXPECT_EQ(link.reader.droppedCount(), 0u);
  EXPECT_EQ(link.drain(), (std::vector<int>{1, 2}));
}

TEST(Ports, WriterAndReadersEachKeepTheirOwnCopy)
{
  RTC::RangeData scan{};
  RTC::OutPort<RTC::RangeData> writer("out", scan);
  RTC::RangeData firstCopy{};
  RTC::InPort<RTC::RangeData> first("first", firstCopy);
  RTC::RangeData secondCopy{};
  RTC::InPort<RTC::RangeData> second("second", secondCopy);
  ASSERT_TRUE(writer.connect(first));
  ASSERT_TRUE(writer.connect(second));

  scan.ranges.length(3);
  scan.ranges[0] = 1.0;
  scan.ranges[1] = 2.0;
  scan.ranges[2] = 3.0;
  ASSERT_TRUE(writer.write());
  // The writer's variable is changed after the write; a reader that shared its buffer would now
  // see 99 or a single range.
  scan.ranges[0] = 99.0;
  scan.ranges.length(1);

  ASSERT_TRUE(first.read());
  ASSERT_EQ(firstCopy.ranges.length(), 3u);
  // First's copy is changed before second reads, so shared storage between the readers would show
  // up in the checks below.
  firstCopy.ranges[1] = -1.0;
  ASSERT_TRUE(second.read());
  ASSERT_EQ(secondCopy.ranges.length(), 3u);
  EXPECT_EQ(secondCopy.ranges[0], 1.0);
  EXPECT_EQ(secondCopy.ranges[1], 2.0);
  EXPECT_EQ(firstCopy.ranges[0], 1.0);
}

TEST(Ports, WritesFromSeveralThreadsAllArriveInEachWritersOrder)
{
  const int writers = 4;
  const int writesEach = 250;
  RTC::TimedLong received{};
  // The capacity holds every write, so no sample is dropped for want of room even if the reader
  // falls behind.
  RTC::InPort<RTC::TimedLong> reader("in", received, writers * writesEach);

  std::atomic<int> finished{0};
  std::vector<std::thread> threads;
  for (int w = 0; w < writers; ++w)
  {
    // Each thread makes its own writer and connects it to the shared reader, so connects and
    // writes race.
    threads.emplace_back([w, &reader, &finished] {
      RTC::TimedLong value{};
      RTC::OutPort<RTC::TimedLong> writer("out", value);
      writer.connect(reader);
      for (int i = 0; i < writesEach; ++i)
      {
        // The value encodes writer and index: writer 2's sixth write is 2 * 250 + 5 = 505, and the
        // reader's / 250 and % 250 give back 2 and 5.
        value.data = w * writesEach + i;
        writer.write();
      }
      ++finished;
    });
  }
  // Read while they write, then what is left.
  std::vector<std::vector<long>> byWriter(writers);
  auto take = [&] {
    while (reader.read())
      byWriter[received.data / writesEach].push_back(received.data % writesEach);
  };
  // Reads while the writers are still running, so reads race with writes.
  while (finished < writers)
    take();
  for (std::thread& thread : threads)
    thread.join();
  // One last pass after the joins picks up whatever was written after the loop last found the
  // buffer empty.
  take();

  EXPECT_EQ(reader.droppedCount(), 0u);
  std::vector<long> expected(writesEach);
  for (int i = 0; i < writesEach; ++i)
    expected[i] = i;
  for (int w = 0; w < writers; ++w)
    EXPECT_EQ(byWriter[w], expected) << "writer " << w;
}

TEST(Ports, WritingGoesOnWhileConnectionsComeAndGo)
{
  LongLink link;
  std::atomic<bool> done{false};
  std::thread writing([&] {
    RTC::TimedLong value{};
    RTC::OutPort<RTC::TimedLong> writer("out", value);
    for (int i = 0; i < 20000; ++i)
    {
      // Connected for i % 50 from 0 to 25 and disconnected from 26 to 49, so writes go alternately
      // to a reader and to no one.
      if (i % 50 == 0)
        writer.connect(link.reader);
      value.data = i;
      writer.write();
      if (i % 50 == 25)
        writer.disconnect_all();
    }
    done = true;
  });
  // At least once: the writer can be done before this thread first looks.
  do
  {
    // The reader ends its links from its own end while the writer makes new ones, so connections
    // are torn down from both sides at once.
    link.reader.disconnect_all();
    link.drain();
  } while (!done);
  writing.join();
  // The link of the fixture was ended along the way; a new one works.
  link.drain();
  ASSERT_TRUE(link.writer.connect(link.reader));
  link.writer.write(RTC::TimedLong{{0, 0}, 42});
  EXPECT_EQ(link.drain(), std::vector<long>{42});
}

// Connects a TimedLong writer to a reader of ReaderType: the connect must fail, neither end may
// keep a connection, and a write must leave the reader empty.
template <class ReaderType>
void expectConnectRefused()
{
  RTC::TimedLong value{};
  RTC::OutPort<RTC::TimedLong> writer("out", value);
  ReaderType readValue{};
  RTC::InPort<ReaderType> reader("in", readValue);
  // The reader's data type is printed so that a failure names the type that was let through.
  EXPECT_FALSE(writer.connect(reader)) << reader.dataType();
  EXPECT_TRUE(writer.connections().empty());
  EXPECT_TRUE(reader.connections().empty());
  writer.write();
  EXPECT_TRUE(reader.isEmpty());
}

TEST(Ports, ConnectRefusesAnotherDataType)
{
  expectConnectRefused<RTC::TimedULong>();
  expectConnectRefused<RTC::TimedDouble>();
  expectConnectRefused<RTC::TimedString>();
  expectConnectRefused<RTC::RangeData>();
}

TEST(Ports, DisconnectAllEndsTheLinksAtBothEnds)
{
  RTC::TimedLong value{};
  RTC::OutPort<RTC::TimedLong> writer("out", value);
  RTC::TimedLong firstValue{}, secondValue{};
  RTC::InPort<RTC::TimedLong> first("first", firstValue);
  RTC::InPort<RTC::TimedLong> second("second", secondValue);
  ASSERT_TRUE(writer.connect(first));
  ASSERT_TRUE(writer.connect(second));
  ASSERT_EQ(writer.connections().size(), 2u);

  // Ending from the reader's side also removes the link at the writer, which is left with second
  // only.
  EXPECT_TRUE(first.disconnect_all());
  EXPECT_TRUE(first.connections().empty());
  EXPECT_EQ(writer.connections().size(), 1u);
  writer.write();
  EXPECT_TRUE(first.isEmpty());
  EXPECT_TRUE(second.read());

  EXPECT_TRUE(writer.disconnect_all());
  EXPECT_TRUE(writer.connections().empty());
  EXPECT_TRUE(second.connections().empty());
  // A write with no connections still succeeds; it merely reaches nobody.
  EXPECT_TRUE(writer.write());
  EXPECT_TRUE(second.isEmpty());
}

TEST(Ports, AReaderThatGoesAwayLeavesTheWriterWorking)
{
  RTC::TimedLong value{};
  RTC::OutPort<RTC::TimedLong> writer("out", value);
  {
    RTC::TimedLong readValue{};
    // The reader dies at the end of the block while it is still connected.
    RTC::InPort<RTC::TimedLong> reader("in", readValue);
    ASSERT_TRUE(writer.connect(reader));
  }
  // Its destruction ended the link at the writer's end too, so the later write finds nothing and
  // counts no failed write.
  EXPECT_TRUE(writer.connections().empty());
  EXPECT_TRUE(writer.write());
  EXPECT_EQ(writer.failedWrites(), 0u);
}

// A component's port list, with a writer and a reader connected to ports of the test.
class PortRegistry : public ::testing::Test
{
protected:
  PortRegistry()
  {
    coil::Properties properties;
    // The instance name becomes the prefix of each registered port's full name, as in owner.in.
    properties.setProperty("instance_name", "owner");
    m_owner.setProperties(properties);
  }

  RTC::RTObject_impl m_owner{nullptr};
  RTC::TimedLong m_inValue{}, m_outValue{}, m_peerValue{};
  RTC::InPort<RTC::TimedLong> m_in{"in", m_inValue};
  RTC::OutPort<RTC::TimedLong> m_out{"out", m_outValue};
  RTC::OutPort<RTC::TimedLong> m_peerWriter{"peer", m_peerValue};
  // Both peer ports are bound to one variable; they stand only for the far end of connections.
  RTC::InPort<RTC::TimedLong> m_peerReader{"peer", m_peerValue};
};

TEST_F(PortRegistry, RefusesASecondPortOfTheSameName)
{
  RTC::TimedLong otherValue{};
  RTC::InPort<RTC::TimedLong> otherIn("in", otherValue);
  RTC::OutPort<RTC::TimedLong> outNamedIn("in", otherValue);
  ASSERT_TRUE(m_owner.addInPort("in", m_in));
  EXPECT_FALSE(m_owner.addInPort("in", otherIn));
  // Names are unique across in-ports and out-ports alike.
  EXPECT_FALSE(m_owner.addOutPort("in", outNamedIn));
  // The same port object cannot be registered a second time under another name.
  EXPECT_FALSE(m_owner.addInPort("again", m_in));
  EXPECT_EQ(m_owner.getPorts().size(), 1u);
  EXPECT_EQ(m_owner.getInPort("in"), &m_in);
  EXPECT_EQ(m_in.fullName(), "owner.in");
}

TEST_F(PortRegistry, RemovingAPortEndsItsConnectionsAndFreesItsName)
{
  ASSERT_TRUE(m_owner.addInPort("in", m_in));
  ASSERT_TRUE(m_owner.addOutPort("out", m_out));
  ASSERT_TRUE(m_peerWriter.connect(m_in));
  ASSERT_TRUE(m_out.connect(m_peerReader));

  // Removing a port ends its connections at both ends, the peers' included, as the loop below
  // checks.
  EXPECT_TRUE(m_owner.removeInPort(m_in));
  EXPECT_TRUE(m_owner.removeOutPort(m_out));
  EXPECT_EQ(m_owner.getPort("in"), nullptr);
  EXPECT_EQ(m_owner.getPort("out"), nullptr);
  EXPECT_TRUE(m_owner.getPorts().empty());
  for (RTC::PortBase* port :
       std::vector<RTC::PortBase*>{&m_in, &m_out, &m_peerWriter, &m_peerReader})
    EXPECT_TRUE(port->connections().empty()) << port->getName();

  // A second removal finds nothing and fails, while the freed name can be registered again.
  EXPECT_FALSE(m_owner.removeInPort(m_in));
  EXPECT_FALSE(m_owner.removeOutPort(m_out));
  EXPECT_TRUE(m_owner.addInPort("in", m_in));
}

TEST_F(PortRegistry, RemovesOnlyTheRegisteredObjectNotAnotherOfTheSameName)
{
  RTC::TimedLong otherValue{};
  RTC::InPort<RTC::TimedLong> sameName("in", otherValue);
  ASSERT_TRUE(m_owner.addInPort("in", m_in));
  // Removal goes by object identity: a different port under the registered name is refused and the
  // registered one stays.
  EXPECT_FALSE(m_owner.removeInPort(sameName));
  EXPECT_EQ(m_owner.getInPort("in"), &m_in);
}

// Samples as another process would send them: raw bytes.
RTC::CdrSample sampleOf(const std::vector<unsigned char>& bytes)
{
  auto stream = std::make_shared<cdrMemoryStream>();
  // With no bytes nothing is put, so the stream is empty.
  if (!bytes.empty())
    stream->put_octet_array(bytes.data(), static_cast<int>(bytes.size()));
  return stream;
}

std::vector<unsigned char> bytesOf(const RTC::CdrSample& sample)
{
  const auto* begin = static_cast<const unsigned char*>(sample->bufPtr());
  return std::vector<unsigned char>(begin, begin + sample->bufSize());
}

TEST(ForeignSamples, AWellFormedSampleIsQueuedAndRead)
{
  RTC::TimedLong value{};
  RTC::InPort<RTC::TimedLong> reader("in", value);
  // Marshals a sample and copies its bytes into a fresh stream, as if another process had sent it.
  EXPECT_TRUE(
      reader.pushForeign(sampleOf(bytesOf(RTC::marshalSample(RTC::TimedLong{{1, 2}, -9})))));
  ASSERT_TRUE(reader.read());
  EXPECT_EQ(value.data, -9);
  EXPECT_EQ(value.tm.nsec, 2u);
  EXPECT_EQ(reader.rejectedCount(), 0u);
}

TEST(ForeignSamples, ASampleThatFailsHalfWayLeavesTheVariableWhole)
{
  RTC::TimedString sent{{7, 8}, "hello"};
  // The text loses its closing zero: only reading the value finds out.
  std::vector<unsigned char> unterminated = bytesOf(RTC::marshalSample(sent));
  // The last byte is the text's closing zero; overwriting it leaves a text that is not terminated.
  unterminated.back() = 'x';
  RTC::TimedString value{{1, 2}, "before"};
  RTC::InPort<RTC::TimedString> reader("in", value);
  reader.pushForeign(sampleOf(unterminated));

  // The fault shows only when read() unmarshals the sample; it is counted then as a rejection and
  // the variable keeps its old time and text.
  EXPECT_FALSE(reader.read());
  EXPECT_EQ(value.tm.sec, 1u);
  EXPECT_STREQ(value.data.in(), "before");
  EXPECT_EQ(reader.rejectedCount(), 1u);
}

TEST(ForeignSamples, AMalformedOrForeignTypedSampleIsRejectedCountedAndNeverRead)
{
  std::vector<unsigned char> withExtraByte = bytesOf(RTC::marshalSample(RTC::TimedLong{{1, 2}, 3}));
  withExtraByte.push_back(0);
  RTC::TimedString text{};
  text.data = CORBA::string_dup("hello");
  // A TimedLong marshals to 12 bytes, the time's 8 and the value's 4, so six bytes are too short
  // and thirteen are one too many; the last two rows are whole samples of other types.
  const std::vector<std::pair<const char*, RTC::CdrSample>> table{
      {"no sample", nullptr},
      {"no bytes", sampleOf({})},
      {"too short", sampleOf({1, 2, 3, 4, 5, 6})},
      {"a byte too many", sampleOf(withExtraByte)},
      {"a TimedDouble", RTC::marshalSample(RTC::TimedDouble{{1, 2}, 0.5})},
      {"a TimedString", RTC::marshalSample(text)},
  };
  for (const auto& row : table)
  {
    // Prefilled with 7s, so any write to the variable by a rejected sample would show.
    RTC::TimedLong value{{7, 7}, 7};
    RTC::InPort<RTC::TimedLong> reader("in", value);
    EXPECT_FALSE(reader.pushForeign(row.second)) << row.first;
    EXPECT_EQ(reader.rejectedCount(), 1u) << row.first;
    EXPECT_TRUE(reader.isEmpty()) << row.first;
    EXPECT_FALSE(reader.read()) << row.first;
    EXPECT_EQ(value.data, 7) << row.first;
  }
}

TEST(ForeignSamples, ALengthBeyondTheMessageIsRejectedWithoutReadingPastIt)
{
  // A TimedString whose text claims four thousand million bytes.
  const RTC::CdrSample huge =
      sampleOf({1, 0, 0, 0, 2, 0, 0, 0, 0xf0, 0xff, 0xff, 0xff, 'a', 'b', 0});
  RTC::TimedString text{};
  RTC::InPort<RTC::TimedString> textReader("text", text);
  EXPECT_FALSE(textReader.pushForeign(huge));

  // A scan cut short in its ranges.
  RTC::RangeData scan{};
  // Ten ranges, then the bytes are cut to 30, so the sequence's length promises more than the
  // message holds.
  scan.ranges.length(10);
  std::vector<unsigned char> cut = bytesOf(RTC::marshalSample(scan));
  cut.resize(30);
  RTC::InPort<RTC::RangeData> scanReader("scan", scan);
  EXPECT_FALSE(scanReader.pushForeign(sampleOf(cut)));
  // Each of the two readers counts exactly one rejection.
  EXPECT_EQ(textReader.rejectedCount() + scanReader.rejectedCount(), 2u);
  EXPECT_TRUE(scanReader.isEmpty());
}

// A sample read in place from a buffer of its own, as the broker hands over
// one received from another process.
RTC::CdrSample receivedSample(std::vector<unsigned char> bytes)
{
  struct Received
  {
    // bytes is declared before view, so the view is built over the vector's buffer after the move.
    explicit Received(std::vector<unsigned char> received)
        : bytes(std::move(received)), view(bytes.data(), bytes.size())
    {
    }
    std::vector<unsigned char> bytes;
    cdrMemoryStream view;
  };
  auto received = std::make_shared<Received>(std::move(bytes));
  // The aliasing shared_ptr constructor: the sample points at the view but shares ownership of the
  // whole Received, so the bytes live as long as the sample does.
  return RTC::CdrSample(received, &received->view);
}

TEST(ForeignSamples, AReceivedSampleCountsItsBytesAgainstTheBound)
{
  // Bound 2000 and three samples of 1000: the first is dropped, and the first one read starts with
  // 'b'.
  ByteBound bound(2000);
  RTC::TimedString value{};
  RTC::InPort<RTC::TimedString> reader("in", value);
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(
        reader.pushForeign(receivedSample(bytesOf(RTC::marshalSample(textSample(1000, i))))));
  EXPECT_EQ(reader.droppedCount(), 1u);
  EXPECT_EQ(reader.waiting(), 2u);
  ASSERT_TRUE(reader.read());
  EXPECT_EQ(value.data.in()[0], 'b');
}

TEST(ForeignSamples, EveryRejectionIsCounted)
{
  RTC::TimedLong value{};
  RTC::InPort<RTC::TimedLong> reader("in", value);
  for (int i = 0; i < 5; ++i)
    reader.pushForeign(sampleOf({9, 9}));
  EXPECT_EQ(reader.rejectedCount(), 5u);
  EXPECT_TRUE(reader.pushForeign(RTC::marshalSample(RTC::TimedLong{{0, 0}, 1})));
  EXPECT_EQ(reader.waiting(), 1u);
}

// A sample as the link that sent it numbered it.
struct NumberedSample
{
  const char* link;
  unsigned long long number;
};

struct LinkOrderCase
{
  const char* what;
  std::vector<NumberedSample> arriving;  // in this order
  std::vector<long> taken;               // the places in arriving (from 1) read
};

TEST(ForeignSamples, ASampleOlderThanOneTakenFromItsLinkIsDroppedAndCounted)
{
  // A sample is late when its link has already had one of an equal or higher number queued: after
  // 4, the numbers 1, 3 and 2 are all dropped; links are counted apart, and samples with no link
  // are never late.
  const std::vector<LinkOrderCase> table{
      {"in order", {{"a", 1}, {"a", 2}, {"a", 3}}, {1, 2, 3}},
      {"one overtaken", {{"a", 2}, {"a", 1}, {"a", 3}}, {1, 3}},
      {"several overtaken by the newest", {{"a", 4}, {"a", 1}, {"a", 3}, {"a", 2}}, {1}},
      {"a number taken again", {{"a", 1}, {"a", 1}}, {1}},
      {"numbers skipped", {{"a", 1}, {"a", 7}, {"a", 9}}, {1, 2, 3}},
      {"two links count apart", {{"a", 5}, {"b", 1}, {"b", 2}, {"a", 6}}, {1, 2, 3, 4}},
      {"a late one beside another link", {{"a", 2}, {"b", 1}, {"a", 1}, {"b", 2}}, {1, 2, 4}},
      {"a new link after an old one", {{"old", 9}, {"new", 1}, {"new", 2}}, {1, 2, 3}},
      {"no link", {{"", 0}, {"", 0}, {"a", 1}, {"", 0}}, {1, 2, 3, 4}},
  };
  for (const LinkOrderCase& row : table)
  {
    RTC::TimedLong value{};
    RTC::InPort<RTC::TimedLong> reader("in", value);
    for (size_t k = 0; k < row.arriving.size(); ++k)
    {
      // The position, counted from 1, is also the sample's value, so the values read compare
      // directly with taken.
      const long place = static_cast<long>(k) + 1;
      // A position missing from taken must come back Late, and every other position Queued.
      const bool late = std::find(row.taken.begin(), row.taken.end(), place) == row.taken.end();
      EXPECT_EQ(reader.pushFromLink(
                    RTC::marshalSample(RTC::TimedLong{{0, 0}, static_cast<CORBA::Long>(place)}),
                    row.arriving[k].link, row.arriving[k].number),
                late ? RTC::InPortBase::Arrival::Late : RTC::InPortBase::Arrival::Queued)
          << row.what << ", sample " << place;
    }
    std::vector<long> read;
    while (reader.read())
      read.push_back(value.data);
    EXPECT_EQ(read, row.taken) << row.what;
    // Every arriving sample is either read or counted as dropped.
    EXPECT_EQ(reader.droppedCount(), row.arriving.size() - row.taken.size()) << row.what;
  }
}

TEST(ForeignSamples, RacingCallsOfOneLinkAreQueuedInTheOrderOfTheirNumbers)
{
  const long kSamples = 20000;
  RTC::TimedLong value{};
  // The capacity holds every sample, so any drop here can come only from a number arriving late.
  RTC::InPort<RTC::TimedLong> reader("in", value, kSamples, false, false, 0, 0);
  // Two broker threads, each taking every other call of one link in order.
  auto take = [&reader](long first) {
    for (long n = first; n <= kSamples; n += 2)
      reader.pushFromLink(RTC::marshalSample(RTC::TimedLong{{0, 0}, static_cast<CORBA::Long>(n)}),
                          "link", static_cast<unsigned long long>(n));
  };
  // The two threads race, so a number may arrive after a higher one from the other thread; that
  // one is Late and dropped.
  std::thread odd(take, 1);
  std::thread even(take, 2);
  odd.join();
  even.join();

  std::vector<long> read;
  while (reader.read())
    read.push_back(value.data);
  ASSERT_FALSE(read.empty());
  // Whatever was queued must come out in strictly rising order.
  for (size_t k = 1; k < read.size(); ++k)
    ASSERT_LT(read[k - 1], read[k]) << "sample " << k << " of " << read.size();
  // The highest number is never older than anything already queued, so it is always kept.
  EXPECT_EQ(read.back(), kSamples);
  EXPECT_EQ(read.size() + reader.droppedCount(), static_cast<size_t>(kSamples));
}
}  // namespace
