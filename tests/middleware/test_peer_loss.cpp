// Telling a peer that is gone from one that is slow or stopped: only calls
// that find neither its process nor its object count, and only when nothing
// but such calls came for the patience.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "remote/CallFailure.h"

namespace
{
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Taken from the class under test, so every time in the table moves with the patience rather than
// with a fixed number.
const milliseconds kPatience = RTC::PeerLoss::kPatience;

// One call's outcome at a time after the start; true when it gave up.
struct Call
{
  milliseconds at;
  // Returns what the call reports about giving up; answered always reports false, so a row ending
  // on an answer expects no give-up.
  std::function<bool(RTC::PeerLoss&, Clock::time_point)> outcome;
};

bool failedWith(RTC::PeerLoss& loss, Clock::time_point now, const CORBA::Exception& e)
{
  // Hands the exception and the time to the tracker and passes on its verdict unchanged.
  return loss.failed(e, now);
}

const auto transient = [](RTC::PeerLoss& loss, Clock::time_point now) {
  return failedWith(loss, now, CORBA::TRANSIENT());
};
const auto objectGone = [](RTC::PeerLoss& loss, Clock::time_point now) {
  return failedWith(loss, now, CORBA::OBJECT_NOT_EXIST());
};
const auto timedOut = [](RTC::PeerLoss& loss, Clock::time_point now) {
  return failedWith(loss, now, CORBA::TIMEOUT());
};
const auto brokenOff = [](RTC::PeerLoss& loss, Clock::time_point now) {
  return failedWith(loss, now, CORBA::COMM_FAILURE());
};
// A missing port comes through missed() rather than as an exception, yet the rows count it as one
// more kind of gone.
const auto portGone = [](RTC::PeerLoss& loss, Clock::time_point now) { return loss.missed(now); };
// Reports a successful call; the test wants it to restart the count of gone calls.
const auto answered = [](RTC::PeerLoss& loss, Clock::time_point) {
  loss.reached();
  return false;
};

struct Sequence
{
  const char* what;
  std::vector<Call> calls;
  bool givenUp;  // after the last call
};

TEST(PeerLoss, GivesUpOnlyOnAPeerFoundGoneForThePatience)
{
  // justShort is the patience less one millisecond: with a patience of 500 ms, the second call
  // lands at 499 ms and must not yet give up.
  const milliseconds start(0), soon(10), justShort = kPatience - milliseconds(1);
  const std::vector<Sequence> table{
      {"no process for the patience", {{start, transient}, {kPatience, transient}}, true},
      {"no process, not yet for the patience", {{start, transient}, {justShort, transient}}, false},
      {"no object for the patience", {{start, objectGone}, {kPatience, objectGone}}, true},
      {"no port for the patience", {{start, portGone}, {kPatience, portGone}}, true},
      {"the kinds of gone mixed",
       {{start, transient}, {soon, objectGone}, {kPatience, portGone}},
       true},
      {"a stopped peer times out",
       {{start, timedOut}, {kPatience, timedOut}, {3 * kPatience, timedOut}},
       false},
      {"a call broken off", {{start, brokenOff}, {kPatience, brokenOff}}, false},
      {"an answer between starts anew",
       {{start, transient}, {soon, answered}, {kPatience, transient}},
       false},
      {"a time-out between starts anew",
       {{start, transient}, {soon, timedOut}, {kPatience, transient}},
       false},
      {"gone for the patience after an answer",
       {{start, transient},
        {soon, answered},
        {2 * soon, transient},
        {2 * soon + kPatience, transient}},
       true},
  };
  // The clock is read once and each call is placed at now plus its offset, so only the gaps
  // between calls matter and the test never waits on real time.
  const Clock::time_point now = Clock::now();
  for (const Sequence& row : table)
  {
    // A fresh tracker per row, so no row inherits the calls of the one before.
    RTC::PeerLoss loss;
    bool givenUp = false;
    // Only the last call's verdict survives the loop; it is the one compared with the row.
    for (const Call& call : row.calls)
      givenUp = call.outcome(loss, now + call.at);
    EXPECT_EQ(row.givenUp, givenUp) << row.what;
  }
}
}  // namespace
