// The face-detector stand-in searches a frame only when it is new to it: a
// looping camera's stills are searched once each.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SearchMemo.h"

namespace
{
// A 640 x 480 frame of one grey level, with one pixel changed where marked.
cv::Mat frame(int grey, int markedColumn = -1)
{
  cv::Mat image(480, 640, CV_8UC3, cv::Scalar(grey, grey, grey));
  if (markedColumn >= 0)
    image.at<cv::Vec3b>(479, markedColumn)[2] ^= 1;
  return image;
}

// 480 rows, the left 640 columns of one grey level, the right of another.
cv::Mat wideFrame(int leftGrey, int rightGrey)
{
  cv::Mat image(480, 1280, CV_8UC3, cv::Scalar::all(rightGrey));
  image.colRange(0, 640).setTo(cv::Scalar::all(leftGrey));
  return image;
}

// Counts its searches and "finds" one rectangle telling which search it was.
class CountingSearch
{
public:
  peers::SearchMemo::Search search()
  {
    return [this](const cv::Mat&) { return std::vector<cv::Rect>{cv::Rect(++m_count, 0, 10, 10)}; };
  }
  int count() const { return m_count; }

private:
  int m_count = 0;
};

// One call of the memo: a frame searched with settings, or, with no frame, forget().
struct Step
{
  cv::Mat frame;
  std::string settings = "s";
};
const Step kForget{};

struct Sequence
{
  const char* name;
  size_t capacity;
  std::vector<Step> steps;
  int searches;
};

TEST(SearchMemo, SearchesOnlyFramesItHasNotSeen)
{
  const std::vector<Sequence> table{
      {"one still, repeated", 8, {{frame(10)}, {frame(10)}, {frame(10)}}, 1},
      {"two stills, looping",
       8,
       {{frame(10)}, {frame(20)}, {frame(10)}, {frame(20)}, {frame(10)}},
       2},
      {"one pixel apart", 8, {{frame(10)}, {frame(10, 639)}, {frame(10)}, {frame(10, 639)}}, 2},
      {"another size", 8, {{frame(10)}, {cv::Mat(240, 320, CV_8UC3, cv::Scalar::all(10))}}, 2},
      {"the same pixels within a wider picture",
       8,
       {{frame(10)}, {wideFrame(10, 90).colRange(0, 640)}},
       1},
      {"other pixels within a wider picture",
       8,
       {{frame(90)}, {wideFrame(10, 90).colRange(0, 640)}},
       2},
      {"every frame new", 8, {{frame(1)}, {frame(2)}, {frame(3)}, {frame(4)}}, 4},
      // 3 and 2 are remembered, 1 was forgotten to make room for 3.
      {"beyond its capacity",
       2,
       {{frame(1)}, {frame(2)}, {frame(3)}, {frame(3)}, {frame(2)}, {frame(1)}},
       4},
      {"no capacity", 0, {{frame(10)}, {frame(10)}}, 2},
      // Back to the first settings: what they found was dropped with the change.
      {"other settings",
       8,
       {{frame(10), "scale 1.1"}, {frame(10), "scale 1.2"}, {frame(10), "scale 1.1"}},
       3},
      {"forgotten", 8, {{frame(10)}, kForget, {frame(10)}}, 2},
  };
  for (const Sequence& row : table)
  {
    peers::SearchMemo memo(row.capacity);
    CountingSearch counter;
    for (const Step& step : row.steps)
    {
      if (step.frame.empty())
        memo.forget();
      else
        memo.find(step.frame, step.settings, counter.search());
    }
    EXPECT_EQ(row.searches, counter.count()) << row.name;
  }
}

TEST(SearchMemo, ARepeatedFrameGivesWhatItsFirstSearchFound)
{
  peers::SearchMemo memo(8);
  CountingSearch counter;
  const std::vector<cv::Rect> first = memo.find(frame(10), "s", counter.search());
  const std::vector<cv::Rect> second = memo.find(frame(20), "s", counter.search());
  EXPECT_EQ(first, memo.find(frame(10), "s", counter.search()));
  EXPECT_EQ(second, memo.find(frame(20), "s", counter.search()));
  EXPECT_NE(first, second);
}
}  // namespace
