// Cutting a link's waiting samples into calls: a call carries the rest of
// the sample under way, then whole samples while they fit its budget, and
// starts none with less than 4096 bytes left; a large sample goes on over
// the next calls in pieces that follow each other; samples are numbered from
// 1 in the order written, and an abandoned one leaves no gap in the numbers.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <vector>

#include "SizedSample.h"
#include "remote/SampleCutter.h"

namespace
{
using middleware_test::sampleOfSize;

const size_t kOverhead = RTC::SampleCutter::kPieceOverhead;
const size_t kRoomy = 1 << 20;

// A piece as the table gives it: bytes offset to offset + length of the
// sample numbered number, and whether it is the sample's last.
struct Cut
{
  unsigned long long number;
  size_t offset;
  size_t length;
  bool last;

  bool operator==(const Cut& other) const
  {
    return number == other.number && offset == other.offset && length == other.length &&
           last == other.last;
  }
};

std::ostream& operator<<(std::ostream& out, const Cut& cut)
{
  return out << "#" << cut.number << " [" << cut.offset << ", +" << cut.length << ")"
             << (cut.last ? " last" : "");
}

struct Case
{
  const char* what;
  std::vector<size_t> queued;   // sizes, in the order written
  std::vector<size_t> budgets;  // one a call
  std::vector<std::vector<Cut>> calls;
};

// A link's queue and its cutter; the pieces' samples are checked to be the
// ones their numbers say, in the order queued.
class Link
{
public:
  void queue(const std::vector<size_t>& sizes)
  {
    for (size_t size : sizes)
    {
      m_queued.push_back(sampleOfSize(size));
      EXPECT_TRUE(m_queue.push(m_queued.back()));
    }
  }

  std::vector<Cut> next(size_t budget)
  {
    std::vector<Cut> cuts;
    for (const RTC::SamplePiece& piece : m_cutter.next(budget))
    {
      const bool queued = piece.number >= 1 && piece.number <= m_queued.size();
      EXPECT_TRUE(queued && m_queued[piece.number - 1] == piece.sample)
          << "#" << piece.number << " is not the sample queued as such";
      cuts.push_back(Cut{piece.number, piece.offset, piece.length, piece.last()});
    }
    return cuts;
  }

  void close() { m_queue.close(); }
  void abandon() { m_cutter.abandon(); }

private:
  RTC::OutgoingQueue m_queue{100, size_t(1) << 30, std::chrono::hours(1)};
  RTC::SampleCutter m_cutter{m_queue};
  std::vector<RTC::CdrSample> m_queued;
};

TEST(SampleCutter, CutsTheWaitingSamplesIntoCallsWithinTheirBudgets)
{
  const std::vector<Case> table{
      {"nothing written", {}, {}, {}},
      {"small samples share one call",
       {100, 200, 300},
       {kRoomy},
       {{{1, 0, 100, true}, {2, 0, 200, true}, {3, 0, 300, true}}}},
      {"a large sample over several calls",
       {10000},
       {4000 + kOverhead, 4000 + kOverhead, 4000 + kOverhead},
       {{{1, 0, 4000, false}}, {{1, 4000, 4000, false}}, {{1, 8000, 2000, true}}}},
      {"the rest of the sample under way comes first",
       {6000, 100, 200},
       {5000 + kOverhead, kRoomy},
       {{{1, 0, 5000, false}}, {{1, 5000, 1000, true}, {2, 0, 100, true}, {3, 0, 200, true}}}},
      {"a budget that ends a sample exactly",
       {6000, 100},
       {5000 + kOverhead, 1000 + kOverhead, kRoomy},
       {{{1, 0, 5000, false}}, {{1, 5000, 1000, true}}, {{2, 0, 100, true}}}},
      {"no new sample with less than 4096 bytes left",
       {100, 100},
       {100 + kOverhead + kOverhead + 4095, kRoomy},
       {{{1, 0, 100, true}}, {{2, 0, 100, true}}}},
      {"a new sample with 4096 bytes left",
       {100, 5000},
       {100 + kOverhead + kOverhead + 4096, kRoomy},
       {{{1, 0, 100, true}, {2, 0, 4096, false}}, {{2, 4096, 904, true}}}},
      {"numbers go on across calls",
       {100, 200, 300},
       {100 + kOverhead, 200 + kOverhead, 300 + kOverhead},
       {{{1, 0, 100, true}}, {{2, 0, 200, true}}, {{3, 0, 300, true}}}},
      {"a budget below a piece's overhead still moves a byte",
       {3},
       {0, 0, 0},
       {{{1, 0, 1, false}}, {{1, 1, 1, false}}, {{1, 2, 1, true}}}},
  };
  for (const Case& row : table)
  {
    SCOPED_TRACE(row.what);
    Link link;
    link.queue(row.queued);
    for (size_t call = 0; call < row.calls.size(); ++call)
      EXPECT_EQ(row.calls[call], link.next(row.budgets[call])) << "call " << call;
    link.close();
    EXPECT_TRUE(link.next(kRoomy).empty()) << "after all was sent and the queue closed";
  }
}

TEST(SampleCutter, AnAbandonedSampleGoesNoFurtherAndTheNextTakesTheNextNumber)
{
  Link link;
  link.queue({10000, 200});
  EXPECT_EQ((std::vector<Cut>{{1, 0, 4000, false}}), link.next(4000 + kOverhead));
  link.abandon();
  EXPECT_EQ((std::vector<Cut>{{2, 0, 200, true}}), link.next(kRoomy));
  link.queue({300});
  EXPECT_EQ((std::vector<Cut>{{3, 0, 300, true}}), link.next(kRoomy));
}
}  // namespace
