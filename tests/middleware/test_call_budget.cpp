// The bytes one call of a link may carry: a slow network's rate for half the
// call time-out at first, then what the link was seen to move in half the
// time-out, at most doubling a call; halved when a call is cut; never above
// the ceiling nor below 16 KiB (or the ceiling, when lower).
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "remote/CallBudget.h"

namespace
{
using std::chrono::milliseconds;

const size_t KiB = 1024;
const size_t kLargeCeiling = 16 * 1024 * KiB;

// A call that carried bytes in took, or, when cut, one the time-out cut.
struct Call
{
  bool cut;
  size_t bytes;
  milliseconds took;
};

Call carried(size_t bytes, milliseconds took)
{
  return Call{false, bytes, took};
}

const Call cut{true, 0, milliseconds(0)};

struct Case
{
  const char* what;
  size_t ceiling;
  milliseconds callTimeout;
  std::vector<Call> calls;
  size_t bytes;
};

TEST(CallBudget, FollowsWhatTheLinkMovesInHalfTheCallTimeout)
{
  const milliseconds second(1000);  // a first budget of 128 KiB
  const std::vector<Case> table{
      {"a slow network's rate at first", kLargeCeiling, second, {}, 128 * KiB},
      {"a longer time-out", kLargeCeiling, milliseconds(10000), {}, 1280 * KiB},
      {"no less than 16 KiB at first", kLargeCeiling, milliseconds(100), {}, 16 * KiB},
      {"no more than the ceiling at first", 64 * KiB, second, {}, 64 * KiB},
      {"a ceiling below 16 KiB bounds both ways", 8 * KiB, milliseconds(100), {}, 8 * KiB},
      {"a fast call at most doubles it",
       kLargeCeiling,
       second,
       {carried(128 * KiB, milliseconds(1))},
       256 * KiB},
      {"each fast call doubles it again",
       kLargeCeiling,
       second,
       {carried(128 * KiB, milliseconds(1)), carried(256 * KiB, milliseconds(1))},
       512 * KiB},
      {"no growth past the ceiling",
       300 * KiB,
       second,
       {carried(128 * KiB, milliseconds(1)), carried(256 * KiB, milliseconds(1))},
       300 * KiB},
      {"a call answered at once",
       kLargeCeiling,
       second,
       {carried(128 * KiB, milliseconds(0))},
       256 * KiB},
      {"the measured rate, below double",
       kLargeCeiling,
       second,
       {carried(120 * KiB, milliseconds(375))},
       160 * KiB},
      {"the measured rate of a slow call",
       kLargeCeiling,
       second,
       {carried(128 * KiB, milliseconds(2000))},
       32 * KiB},
      {"no lower than 16 KiB",
       kLargeCeiling,
       second,
       {carried(128 * KiB, milliseconds(100000))},
       16 * KiB},
      {"a call of half the budget counts",
       kLargeCeiling,
       second,
       {carried(64 * KiB, milliseconds(1000))},
       32 * KiB},
      {"a call of less than half the budget does not",
       kLargeCeiling,
       second,
       {carried(64 * KiB - 1, milliseconds(100000))},
       128 * KiB},
      {"half of the budget as it grew",
       kLargeCeiling,
       second,
       {carried(128 * KiB, milliseconds(1)), carried(127 * KiB, milliseconds(100000))},
       256 * KiB},
      {"a cut halves it", kLargeCeiling, second, {cut}, 64 * KiB},
      {"cuts halve it down to 16 KiB", kLargeCeiling, second, {cut, cut, cut, cut}, 16 * KiB},
      {"a cut below 16 KiB keeps the lower ceiling", 8 * KiB, second, {cut}, 8 * KiB},
      {"after a cut a fast call doubles it again",
       kLargeCeiling,
       second,
       {cut, carried(64 * KiB, milliseconds(1))},
       128 * KiB},
  };
  for (const Case& row : table)
  {
    RTC::CallBudget budget(row.ceiling, row.callTimeout);
    for (const Call& call : row.calls)
    {
      if (call.cut)
        budget.cut();
      else
        budget.carried(call.bytes, call.took);
    }
    EXPECT_EQ(row.bytes, budget.bytes()) << row.what;
  }
}
}  // namespace
