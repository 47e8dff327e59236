// The question and answer about each value, seen from the component's peers:
// its console, its four out-ports and the pauses of its wait.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "DialogueRig.h"
#include "ShiftJis.h"

namespace
{
using Names = std::vector<std::string>;

// clang-format off
std::string arrivedLine() { return shiftJis("データが入力されました") + "\n"; }
// Each console line is the shiftJis bytes of its text followed by a newline, so a whole console
// can be compared with one string built from these pieces.
std::string outOfRangeLine() { return shiftJis("データは設定範囲外の値でした") + "\n"; }
std::string noAnswerLine() { return shiftJis("返事が無いのでタイムアウトします") + "\n"; }
// clang-format on
std::string question(const std::string& number)
{
  // No newline at the end: the same text is compared with the voice port's data, which has none,
  // and callers add the "\n" that the console prints after it.
  return shiftJis("入力されたデータは") + number + shiftJis("です。合っていますか？");
}

using LongRig = DialogueRig<RTC::TimedLong>;

// With no value on the in-port a tick prints nothing, writes no port and never pauses, so the
// answer wait runs only once a value has come.
TEST(ConfirmationDialogue, WithoutANewValueNothingHappens)
{
  LongRig rig("TimedLong");
  ASSERT_EQ(rig.activation, RTC::RTC_OK);
  EXPECT_EQ(rig.tick(), "");
  EXPECT_TRUE(rig.order.take().empty());
  EXPECT_EQ(rig.surroundings->takePauses(), 0);
}

// The default range is 0 to 1000 with both ends inside: -1 and 1001 get the out-of-range line, 0
// and 1000 are asked about.
TEST(ConfirmationDialogue, BothBoundsBelongToTheRange)
{
  struct Case
  {
    CORBA::Long value;
    bool asked;
  };
  for (const Case& c : {Case{-1, false}, Case{0, true}, Case{1000, true}, Case{1001, false}})
  {
    SCOPED_TRACE(c.value);
    LongRig rig("TimedLong");
    // An answer is already waiting, so an asked case ends with No and no pause; an out-of-range
    // case never reads it and writes no port.
    rig.answer.send(timed<RTC::TimedBoolean>(false));
    rig.value.send(timed<RTC::TimedLong>(c.value));
    const std::string console = rig.tick();
    if (c.asked)
    {
      EXPECT_EQ(console, arrivedLine() + question(std::to_string(c.value)) + "\nAnswer:No\n");
      // order names the out-ports in the order they were written; after No nothing goes to
      // TimedLong_out.
      EXPECT_EQ(rig.order.take(), (Names{"reference_voice", "reference_value", "answer_result"}));
    }
    else
    {
      EXPECT_EQ(console, arrivedLine() + outOfRangeLine());
      EXPECT_TRUE(rig.order.take().empty());
    }
  }
}

// A value outside the range set by conf: the console shows only its arrival and the out-of-range
// line, with no port written and no pause.
template <class T, class Data>
void expectOutOfRange(const std::string& typeName, Data data, const std::vector<std::string>& conf)
{
  DialogueRig<T> rig(typeName, conf);
  rig.value.send(timed<T>(data));
  EXPECT_EQ(rig.tick(), arrivedLine() + outOfRangeLine());
  EXPECT_TRUE(rig.order.take().empty());
  EXPECT_EQ(rig.surroundings->takePauses(), 0);
}

TEST(ConfirmationDialogue, NotANumberIsNeverInRange)
{
  // Bounds of minus and plus infinity let every other double through, so only the NaN itself can
  // cause the rejection.
  const std::vector<std::string> everything{"min_value:-inf", "max_value:inf"};
  expectOutOfRange<RTC::TimedDouble>("TimedDouble", std::numeric_limits<double>::quiet_NaN(),
                                     everything);
  expectOutOfRange<RTC::TimedFloat>("TimedFloat", std::numeric_limits<float>::quiet_NaN(),
                                    everything);
}

TEST(ConfirmationDialogue, AMinimumAboveTheMaximumLetsNothingThrough)
{
  // With minimum 10 and maximum 5 no number is both at least 10 and at most 5, so 7 is refused.
  expectOutOfRange<RTC::TimedLong>("TimedLong", 7, {"min_value:10", "max_value:5"});
}

TEST(ConfirmationDialogue, WithConfirmationOffTheValueGoesOutAtOnce)
{
  // With checking off the value goes straight out with its own time stamp, 7 s and 8 ns, and the
  // answer sent before it is never read.
  LongRig rig("TimedLong", {"check_function_on_off:false"});
  rig.answer.send(timed<RTC::TimedBoolean>(true));
  rig.value.send(timed<RTC::TimedLong>(5, 7, 8));

  EXPECT_EQ(rig.tick(), arrivedLine() + "Send InPortdata=5\n");
  EXPECT_EQ(rig.order.take(), Names{"TimedLong_out"});
  const std::vector<RTC::TimedLong> forwarded = rig.forwarded.takeAll();
  ASSERT_EQ(forwarded.size(), 1u);
  EXPECT_EQ(forwarded[0].data, 5);
  EXPECT_EQ(forwarded[0].tm.sec, 7u);
  EXPECT_EQ(forwarded[0].tm.nsec, 8u);
  EXPECT_EQ(rig.surroundings->takePauses(), 0);

  // The answer was left waiting: the next question takes it at once.
  rig.harness.configure("check_function_on_off", "true");
  rig.value.send(timed<RTC::TimedLong>(6));
  // The answer left from the first tick is found at the first look, before any pause.
  EXPECT_EQ(rig.tick(), arrivedLine() + question("6") + "\nAnswer:Yes\nSend InPortdata=6\n");
  EXPECT_EQ(rig.surroundings->takePauses(), 0);
}

TEST(ConfirmationDialogue, YesForwardsTheValueBeforeTheResult)
{
  LongRig rig("TimedLong");
  // The answer comes during the third pause, so the look after it finds Yes and the wait ends at 3
  // pauses.
  rig.surroundings->during(3, [&rig] { rig.answer.send(timed<RTC::TimedBoolean>(true)); });
  rig.value.send(timed<RTC::TimedLong>(5, 7, 8));

  EXPECT_EQ(rig.tick(), arrivedLine() + question("5") + "\nAnswer:Yes\nSend InPortdata=5\n");
  EXPECT_EQ(rig.surroundings->takePauses(), 3);
  EXPECT_EQ(rig.order.take(),
            (Names{"reference_voice", "reference_value", "TimedLong_out", "answer_result"}));

  const std::vector<RTC::TimedString> voice = rig.voice.takeAll();
  ASSERT_EQ(voice.size(), 1u);
  EXPECT_EQ(std::string(voice[0].data), question("5"));
  // The question, the reference and the result carry a zero time stamp; only the forwarded value
  // keeps the one it came with.
  EXPECT_EQ(voice[0].tm.sec, 0u);
  EXPECT_EQ(voice[0].tm.nsec, 0u);
  const std::vector<RTC::TimedDouble> reference = rig.reference.takeAll();
  ASSERT_EQ(reference.size(), 1u);
  EXPECT_EQ(reference[0].data, 5.0);
  EXPECT_EQ(reference[0].tm.sec, 0u);
  const std::vector<RTC::TimedLong> forwarded = rig.forwarded.takeAll();
  ASSERT_EQ(forwarded.size(), 1u);
  EXPECT_EQ(forwarded[0].data, 5);
  EXPECT_EQ(forwarded[0].tm.sec, 7u);
  EXPECT_EQ(forwarded[0].tm.nsec, 8u);
  const std::vector<RTC::TimedBoolean> result = rig.result.takeAll();
  ASSERT_EQ(result.size(), 1u);
  EXPECT_TRUE(result[0].data);
  EXPECT_EQ(result[0].tm.sec, 0u);
  EXPECT_EQ(result[0].tm.nsec, 0u);
}

TEST(ConfirmationDialogue, NoPublishesTheAnswerOnly)
{
  LongRig rig("TimedLong");
  // The answer comes during the first pause and is found at the look after it: one pause, and only
  // the result port gets a value.
  rig.surroundings->during(1, [&rig] { rig.answer.send(timed<RTC::TimedBoolean>(false)); });
  rig.value.send(timed<RTC::TimedLong>(5));

  EXPECT_EQ(rig.tick(), arrivedLine() + question("5") + "\nAnswer:No\n");
  EXPECT_EQ(rig.surroundings->takePauses(), 1);
  EXPECT_EQ(rig.order.take(), (Names{"reference_voice", "reference_value", "answer_result"}));
  EXPECT_TRUE(rig.forwarded.takeAll().empty());
  const std::vector<RTC::TimedBoolean> result = rig.result.takeAll();
  ASSERT_EQ(result.size(), 1u);
  EXPECT_FALSE(result[0].data);
}

TEST(ConfirmationDialogue, WithoutAnAnswerTheQuestionTimesOut)
{
  LongRig rig("TimedLong");
  rig.value.send(timed<RTC::TimedLong>(5));

  EXPECT_EQ(rig.tick(), arrivedLine() + question("5") + "\n" + noAnswerLine());
  // The default time-out of 15000 ms gives 15000 / 100 + 1 = 151 pauses, and only the question is
  // written.
  EXPECT_EQ(rig.surroundings->takePauses(), 151);
  EXPECT_EQ(rig.order.take(), (Names{"reference_voice", "reference_value"}));
  EXPECT_TRUE(rig.result.takeAll().empty());
  EXPECT_TRUE(rig.forwarded.takeAll().empty());
}

TEST(ConfirmationDialogue, TheTimeOutGivesTheNumberOfPauses)
{
  struct Case
  {
    const char* timeoutMs;
    long pauses;
  };
  LongRig rig("TimedLong");
  // Pauses are time-out / 100 + 1 for a positive time-out, such as 199 to 1 + 1 = 2 and 200 to 2 +
  // 1 = 3; zero and negatives, down to the smallest int, still give one pause.
  for (const Case& c :
       {Case{"0", 1}, Case{"-1", 1}, Case{"-2147483648", 1}, Case{"1", 1}, Case{"99", 1},
        Case{"100", 2}, Case{"199", 2}, Case{"200", 3}, Case{"15000", 151}})
  {
    SCOPED_TRACE(c.timeoutMs);
    rig.harness.configure("check_timeout_ms", c.timeoutMs);
    rig.value.send(timed<RTC::TimedLong>(5));
    EXPECT_EQ(rig.tick(), arrivedLine() + question("5") + "\n" + noAnswerLine());
    EXPECT_EQ(rig.surroundings->takePauses(), c.pauses);
  }
}

TEST(ConfirmationDialogue, TheLargestTimeOutStillEnds)
{
  LongRig rig("TimedLong", {"check_timeout_ms:" + std::to_string(INT_MAX)});
  rig.value.send(timed<RTC::TimedLong>(5));
  EXPECT_EQ(rig.tick(), arrivedLine() + question("5") + "\n" + noAnswerLine());
  // INT_MAX / 100 + 1 = 21474837 pauses: the wait still has an end at the largest time-out.
  EXPECT_EQ(rig.surroundings->takePauses(), INT_MAX / 100 + 1);
}

// With a time-out of 100 the port is looked at before each of the two pauses
// and not after the second.
TEST(ConfirmationDialogue, AnAnswerDuringTheLastPauseWaitsForTheNextQuestion)
{
  // With 100 ms there are two pauses, and the port is looked at before each of them and not after
  // the second.
  LongRig rig("TimedLong", {"check_timeout_ms:100"});
  rig.surroundings->during(1, [&rig] { rig.answer.send(timed<RTC::TimedBoolean>(true)); });
  rig.value.send(timed<RTC::TimedLong>(1));
  EXPECT_EQ(rig.tick(), arrivedLine() + question("1") + "\nAnswer:Yes\nSend InPortdata=1\n");
  EXPECT_EQ(rig.surroundings->takePauses(), 1);

  rig.surroundings->during(2, [&rig] { rig.answer.send(timed<RTC::TimedBoolean>(false)); });
  rig.value.send(timed<RTC::TimedLong>(2));
  // This answer came during the second pause, after which the port is not looked at, so the
  // question times out and the answer waits on the port.
  EXPECT_EQ(rig.tick(), arrivedLine() + question("2") + "\n" + noAnswerLine());
  EXPECT_EQ(rig.surroundings->takePauses(), 2);

  rig.value.send(timed<RTC::TimedLong>(3));
  // The No left from the tick before answers question 3 at once, with no pause.
  EXPECT_EQ(rig.tick(), arrivedLine() + question("3") + "\nAnswer:No\n");
  EXPECT_EQ(rig.surroundings->takePauses(), 0);
}

TEST(ConfirmationDialogue, AnAnswerWaitingBeforeTheQuestionIsTakenAtOnce)
{
  LongRig rig("TimedLong");
  rig.answer.send(timed<RTC::TimedBoolean>(true));
  rig.value.send(timed<RTC::TimedLong>(9));
  EXPECT_EQ(rig.tick(), arrivedLine() + question("9") + "\nAnswer:Yes\nSend InPortdata=9\n");
  EXPECT_EQ(rig.surroundings->takePauses(), 0);
}

TEST(ConfirmationDialogue, OfSeveralWaitingAnswersTheNewestDecidesAndAllAreUsedUp)
{
  // A time-out of 0 still gives one look, and three answers are waiting there before it.
  LongRig rig("TimedLong", {"check_timeout_ms:0"});
  for (bool answer : {true, true, false})
    rig.answer.send(timed<RTC::TimedBoolean>(answer));
  rig.value.send(timed<RTC::TimedLong>(9));
  // The newest answer, false, decides; the two earlier trues are not used.
  EXPECT_EQ(rig.tick(), arrivedLine() + question("9") + "\nAnswer:No\n");
  EXPECT_TRUE(rig.forwarded.takeAll().empty());

  rig.value.send(timed<RTC::TimedLong>(10));
  // None of the three answers is left, so the next question waits its pause and times out.
  EXPECT_EQ(rig.tick(), arrivedLine() + question("10") + "\n" + noAnswerLine());
}

TEST(ConfirmationDialogue, ValuesArrivingDuringTheWaitAreAskedAboutNewestFirstNextTime)
{
  LongRig rig("TimedLong", {"check_timeout_ms:300"});
  // Five values come during the first pause and the answer during the second; 300 ms leaves room
  // for both.
  rig.surroundings->during(1, [&rig] {
    for (CORBA::Long value = 11; value <= 15; ++value)
      rig.value.send(timed<RTC::TimedLong>(value));
  });
  rig.surroundings->during(2, [&rig] { rig.answer.send(timed<RTC::TimedBoolean>(true)); });
  rig.value.send(timed<RTC::TimedLong>(5));

  // Yes forwards the value asked about, not one that came meanwhile.
  EXPECT_EQ(rig.tick(), arrivedLine() + question("5") + "\nAnswer:Yes\nSend InPortdata=5\n");
  const std::vector<RTC::TimedLong> forwarded = rig.forwarded.takeAll();
  ASSERT_EQ(forwarded.size(), 1u);
  EXPECT_EQ(forwarded[0].data, 5);
  // The pauses of this tick are thrown away so they do not count toward any later check.
  rig.surroundings->takePauses();

  // Of the five values that came during the wait, only the newest, 15, is asked about; 11 to 14
  // never reach the voice port.
  EXPECT_EQ(rig.tick(), arrivedLine() + question("15") + "\n" + noAnswerLine());
  const std::vector<RTC::TimedString> voice = rig.voice.takeAll();
  ASSERT_EQ(voice.size(), 2u);
  EXPECT_EQ(std::string(voice[1].data), question("15"));
}

TEST(ConfirmationDialogue, NumbersAreShownWithSixSignificantDigits)
{
  struct Case
  {
    double value;
    const char* shown;
  };
  // Infinite bounds let every case through; the text follows six significant digits, such as
  // 1234567 to 1.23457e+06 and 123456.75 to 123457.
  DialogueRig<RTC::TimedDouble> rig("TimedDouble", {"min_value:-inf", "max_value:inf"});
  for (const Case& c :
       {Case{1000.0, "1000"}, Case{0.5, "0.5"}, Case{-2.5, "-2.5"}, Case{999999.0, "999999"},
        Case{1000000.0, "1e+06"}, Case{1234567.0, "1.23457e+06"}, Case{123456.75, "123457"},
        Case{0.0001, "0.0001"}, Case{0.00001234, "1.234e-05"}, Case{0.0, "0"}})
  {
    SCOPED_TRACE(c.shown);
    // The answer goes in before the value each round, so every question is answered with Yes at
    // the first look.
    rig.answer.send(timed<RTC::TimedBoolean>(true));
    rig.value.send(timed<RTC::TimedDouble>(c.value));
    EXPECT_EQ(rig.tick(), arrivedLine() + question(c.shown) +
                              "\nAnswer:Yes\nSend InPortdata=" + c.shown + "\n");
    // Each question is whole and alone: nothing of the one before remains.
    const std::vector<RTC::TimedString> voice = rig.voice.takeAll();
    ASSERT_EQ(voice.size(), 1u);
    EXPECT_EQ(std::string(voice[0].data), question(c.shown));
    const std::vector<RTC::TimedDouble> reference = rig.reference.takeAll();
    ASSERT_EQ(reference.size(), 1u);
    // The reference port carries the exact double, not the rounded text shown in the question.
    EXPECT_EQ(reference[0].data, c.value);
  }
}

TEST(ConfirmationDialogue, BooleansAreAskedAboutAsZeroAndOne)
{
  // The default range admits both 0 and 1, so false and true are each asked about.
  DialogueRig<RTC::TimedBoolean> rig("TimedBoolean");
  for (bool value : {false, true})
  {
    SCOPED_TRACE(value);
    const std::string shown = value ? "1" : "0";
    rig.answer.send(timed<RTC::TimedBoolean>(true));
    rig.value.send(timed<RTC::TimedBoolean>(value));
    EXPECT_EQ(rig.tick(),
              arrivedLine() + question(shown) + "\nAnswer:Yes\nSend InPortdata=" + shown + "\n");
    const std::vector<RTC::TimedBoolean> forwarded = rig.forwarded.takeAll();
    ASSERT_EQ(forwarded.size(), 1u);
    // The forwarded field is cast to bool, so the check is about its truth and not the exact
    // stored value.
    EXPECT_EQ(static_cast<bool>(forwarded[0].data), value);
  }
}
}  // namespace
