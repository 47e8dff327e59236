// Putting a link's pieces back together on the reader's side: each completed
// sample is handed over with its exact bytes, whole ones at once; a piece
// that does not follow the one before it of its sample answers PUT_LOST and
// hands nothing over; a sample declared too large (or empty) is refused
// unread; a new sample replaces the one under way on its link, and only so
// many links keep one under way.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "rtm/PieceAssembly.h"

namespace
{
using RTCRemote::PUT_LOST;
using RTCRemote::PUT_OK;
using RTCRemote::PUT_REJECTED;
using RTCRemote::PutResult;

// What the test's hand-over answers for a sample, so that a result tells a
// piece that completed its sample from one that was kept.
const PutResult kHandedOver = RTCRemote::PUT_GONE;

// Byte at of the sample numbered number: no two samples, and no two stretches
// of one, alike.
CORBA::Octet byteOf(unsigned long long number, size_t at)
{
  return static_cast<CORBA::Octet>(((at + 1) * 2654435761u >> 13) + number * 7);
}

// Bytes offset to offset + length of the sample numbered number, size in all.
struct Piece
{
  unsigned long long number;
  CORBA::ULong size;
  CORBA::ULong offset;
  CORBA::ULong length;
};

struct Call
{
  std::string link;
  std::vector<Piece> pieces;
  std::vector<PutResult> results;
};

// A sample handed over.
struct HandedOver
{
  std::string link;
  unsigned long long number;
  size_t size;

  bool operator==(const HandedOver& other) const
  {
    return link == other.link && number == other.number && size == other.size;
  }
};

std::ostream& operator<<(std::ostream& out, const HandedOver& sample)
{
  return out << sample.link << "#" << sample.number << " (" << sample.size << " bytes)";
}

// The pieces as the broker hands them over: each sequence owns its buffer,
// which the assembly may take over.
RTCRemote::SamplePieceList pieceList(const std::vector<Piece>& pieces)
{
  RTCRemote::SamplePieceList list;
  list.length(static_cast<CORBA::ULong>(pieces.size()));
  for (CORBA::ULong i = 0; i < list.length(); ++i)
  {
    const Piece& piece = pieces[i];
    list[i].number = piece.number;
    list[i].size = piece.size;
    list[i].offset = piece.offset;
    list[i].data.length(piece.length);
    for (CORBA::ULong k = 0; k < piece.length; ++k)
      list[i].data[k] = byteOf(piece.number, piece.offset + k);
  }
  return list;
}

// The bytes of a sample, read as its reader reads them: one received whole
// knows no size of its own (bufSize()), only where its input ends.
std::vector<CORBA::Octet> bytesOf(const cdrMemoryStream& sample)
{
  cdrMemoryStream in(sample, 1);
  std::vector<CORBA::Octet> bytes;
  while (in.checkInputOverrun(1, 1))
    bytes.push_back(in.unmarshalOctet());
  return bytes;
}

// Makes the calls, checking each one's results, and gives what was handed
// over, each sample checked to hold the bytes it was sent with.
std::vector<HandedOver> take(const std::vector<Call>& calls)
{
  RTC::PieceAssembly assembly;
  std::vector<HandedOver> handed;
  const RTC::SampleHandOver handOver = [&](const RTC::CdrSample& sample, const std::string& link,
                                           unsigned long long number) {
    EXPECT_NE(nullptr, sample) << "a sample of " << link << " numbered " << number;
    const std::vector<CORBA::Octet> bytes = sample ? bytesOf(*sample) : std::vector<CORBA::Octet>();
    handed.push_back(HandedOver{link, number, bytes.size()});
    size_t wrong = 0;
    for (size_t at = 0; at < bytes.size(); ++at)
      wrong += bytes[at] != byteOf(number, at);
    EXPECT_EQ(0u, wrong) << "bytes of " << handed.back();
    return kHandedOver;
  };
  for (size_t i = 0; i < calls.size(); ++i)
  {
    RTCRemote::PutResultList_var answer =
        assembly.take(calls[i].link.c_str(), pieceList(calls[i].pieces), handOver);
    std::vector<PutResult> results(answer->get_buffer(), answer->get_buffer() + answer->length());
    EXPECT_EQ(calls[i].results, results) << "call " << i << " on " << calls[i].link;
  }
  return handed;
}

struct Case
{
  const char* what;
  std::vector<Call> calls;
  std::vector<HandedOver> handed;
};

void check(const std::vector<Case>& table)
{
  for (const Case& row : table)
  {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(row.handed, take(row.calls));
  }
}

TEST(PieceAssembly, HandsOverEachSampleOnceItsPiecesFollowEachOther)
{
  check({
      {"a whole sample", {{"a", {{1, 1000, 0, 1000}}, {kHandedOver}}}, {{"a", 1, 1000}}},
      {"a sample over three calls",
       {{"a", {{1, 3000, 0, 1000}}, {PUT_OK}},
        {"a", {{1, 3000, 1000, 1000}}, {PUT_OK}},
        {"a", {{1, 3000, 2000, 1000}}, {kHandedOver}}},
       {{"a", 1, 3000}}},
      {"the end of one sample, whole ones and the start of the next in one call",
       {{"a", {{1, 2000, 0, 1500}}, {PUT_OK}},
        {"a",
         {{1, 2000, 1500, 500}, {2, 10, 0, 10}, {3, 20, 0, 20}, {4, 3000, 0, 1000}},
         {kHandedOver, kHandedOver, kHandedOver, PUT_OK}},
        {"a", {{4, 3000, 1000, 2000}}, {kHandedOver}}},
       {{"a", 1, 2000}, {"a", 2, 10}, {"a", 3, 20}, {"a", 4, 3000}}},
      {"two links in turn",
       {{"a", {{1, 2000, 0, 1000}}, {PUT_OK}},
        {"b", {{5, 3000, 0, 1000}}, {PUT_OK}},
        {"a", {{1, 2000, 1000, 1000}}, {kHandedOver}},
        {"b", {{5, 3000, 1000, 1000}}, {PUT_OK}},
        {"b", {{5, 3000, 2000, 1000}}, {kHandedOver}}},
       {{"a", 1, 2000}, {"b", 5, 3000}}},
  });
}

TEST(PieceAssembly, APieceThatDoesNotFollowTheOneBeforeItIsLate)
{
  check({
      {"a gap",
       {{"a", {{1, 3000, 0, 1000}}, {PUT_OK}}, {"a", {{1, 3000, 2000, 1000}}, {PUT_LOST}}},
       {}},
      {"a piece twice",
       {{"a",
         {{1, 3000, 0, 1000}, {1, 3000, 1000, 1000}, {1, 3000, 1000, 1000}},
         {PUT_OK, PUT_OK, PUT_LOST}}},
       {}},
      {"the last piece first",
       {{"a",
         {{1, 3000, 2000, 1000}, {1, 3000, 0, 1000}, {1, 3000, 1000, 1000}},
         {PUT_LOST, PUT_OK, PUT_OK}}},
       {}},
      {"a piece of another sample than the one under way",
       {{"a", {{1, 3000, 0, 1000}}, {PUT_OK}}, {"a", {{2, 3000, 1000, 2000}}, {PUT_LOST}}},
       {}},
      {"a piece of another link's sample",
       {{"a", {{1, 3000, 0, 1000}}, {PUT_OK}}, {"b", {{1, 3000, 1000, 2000}}, {PUT_LOST}}},
       {}},
  });
}

TEST(PieceAssembly, ASampleTooLargeOrEmptyIsRefusedUnread)
{
  const auto largest = static_cast<CORBA::ULong>(omniORB::giopMaxMsgSize());
  check({
      {"larger than the largest message", {{"a", {{1, largest + 1, 0, 10}}, {PUT_REJECTED}}}, {}},
      {"of no bytes", {{"a", {{1, 0, 0, 0}}, {PUT_REJECTED}}}, {}},
      {"as large as the largest message",
       {{"a", {{1, largest, 0, 10}}, {PUT_OK}}, {"a", {{2, 10, 0, 10}}, {kHandedOver}}},
       {{"a", 2, 10}}},
  });
}

TEST(PieceAssembly, ANewSampleReplacesTheOneUnderWay)
{
  check({
      {"a sample in pieces",
       {{"a", {{1, 3000, 0, 1000}}, {PUT_OK}},
        {"a", {{2, 2000, 0, 1000}}, {PUT_OK}},
        {"a", {{1, 3000, 1000, 2000}}, {PUT_LOST}},
        {"a", {{2, 2000, 1000, 1000}}, {kHandedOver}}},
       {{"a", 2, 2000}}},
      {"a whole sample",
       {{"a", {{1, 3000, 0, 1000}}, {PUT_OK}},
        {"a", {{2, 10, 0, 10}}, {kHandedOver}},
        {"a", {{1, 3000, 1000, 2000}}, {PUT_LOST}}},
       {{"a", 2, 10}}},
  });
}

TEST(PieceAssembly, OnlySoManyLinksKeepASampleUnderWayTheLeastRecentlyAddedToMakesRoom)
{
  // Link k sends sample number k, 3000 bytes in pieces.
  const size_t links = RTC::PieceAssembly::kLinksUnderWay + 1;
  const auto link = [](size_t k) { return "link" + std::to_string(k); };
  const auto piece = [](size_t k, CORBA::ULong offset, CORBA::ULong length) {
    return Piece{k, 3000, offset, length};
  };
  std::vector<Call> calls;
  for (size_t k = 1; k < links; ++k)
    calls.push_back({link(k), {piece(k, 0, 1000)}, {PUT_OK}});
  // The first link, added to again, is no longer the least recent: the second is.
  calls.push_back({link(1), {piece(1, 1000, 1000)}, {PUT_OK}});
  calls.push_back({link(links), {piece(links, 0, 1000)}, {PUT_OK}});
  calls.push_back({link(1), {piece(1, 2000, 1000)}, {kHandedOver}});
  std::vector<HandedOver> handed{{link(1), 1, 3000}};
  for (size_t k = 2; k <= links; ++k)
  {
    const bool forgotten = k == 2;
    calls.push_back({link(k), {piece(k, 1000, 2000)}, {forgotten ? PUT_LOST : kHandedOver}});
    if (!forgotten)
      handed.push_back({link(k), k, 3000});
  }
  EXPECT_EQ(handed, take(calls));
}
}  // namespace
