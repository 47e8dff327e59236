// Notices of faulty input on a clock the test moves: the first fault of each
// kind is told at once, later ones are counted and told at most once an
// interval.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "FusionBench.h"
#include "InputNotice.h"

namespace
{
using namespace std::chrono_literals;
using fusion::InputNotice;

const char* const kFewPoints = "detection with 1 point(s) ignored; two corners expected";
const char* const kNoPoints = "detection with 0 point(s) ignored; two corners expected";
const char* const kBadCorner = "detection with a corner that is not a finite number ignored";

std::string line(const std::string& text)
{
  return "PresenceFusion: \"Faces\": " + text;
}

class InputNoticeTest : public testing::Test
{
protected:
  // The lines told since the last call.
  std::vector<std::string> told() { return fusion_test::takeLines(m_out); }

  std::chrono::steady_clock::time_point now{};
  InputNotice notice{"Faces", [this] { return now; }, m_out};

private:
  std::ostringstream m_out;
};

TEST_F(InputNoticeTest, ManyFaultsOfOneKindWithinTheIntervalGiveOneLine)
{
  for (int i = 0; i < 100; ++i)
  {
    notice.fault("points", i % 2 == 0 ? kFewPoints : kNoPoints);
    now += 49ms;
  }
  EXPECT_EQ(told(), std::vector<std::string>{line(kFewPoints)});
}

TEST_F(InputNoticeTest, AfterTheIntervalOneLineCountsTheFaultsSinceTheLast)
{
  notice.fault("points", kFewPoints);
  for (int i = 0; i < 98; ++i)
  {
    now += 50ms;
    notice.fault("points", kFewPoints);
  }
  now += 99ms;  // 4999 ms after the first line
  notice.fault("points", kFewPoints);
  EXPECT_EQ(told(), std::vector<std::string>{line(kFewPoints)});

  now += 1ms;
  notice.fault("points", kNoPoints);
  EXPECT_EQ(told(), std::vector<std::string>{
                        line("100 more in the last 5 s, the newest: " + std::string(kNoPoints))});

  now += 4s;
  notice.fault("points", kFewPoints);
  EXPECT_TRUE(told().empty());

  // A fault after a long quiet is told with the next, counted from the last line.
  now += 56s;
  notice.fault("points", kFewPoints);
  EXPECT_EQ(told(), std::vector<std::string>{
                        line("2 more in the last 60 s, the newest: " + std::string(kFewPoints))});
}

TEST_F(InputNoticeTest, EachKindIsToldAndCountedOnItsOwn)
{
  notice.fault("points", kFewPoints);
  now += 1s;
  notice.fault("corner", kBadCorner);
  notice.fault("points", kFewPoints);
  notice.fault("corner", kBadCorner);
  notice.fault("corner", kBadCorner);
  EXPECT_EQ(told(), (std::vector<std::string>{line(kFewPoints), line(kBadCorner)}));

  now += 4s;
  notice.fault("corner", kBadCorner);
  notice.fault("points", kFewPoints);
  EXPECT_EQ(told(), std::vector<std::string>{
                        line("2 more in the last 5 s, the newest: " + std::string(kFewPoints))});
  now += 1s;
  notice.fault("corner", kBadCorner);
  EXPECT_EQ(told(), std::vector<std::string>{
                        line("4 more in the last 5 s, the newest: " + std::string(kBadCorner))});
}
}  // namespace
