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

struct Sequence
{
  const char* name;
  std::vector<cv::Mat> frames;
  int searches;
};

TEST(SearchMemo, SearchesOnlyFramesItHasNotSeen)
{
  const std::vector<Sequence> table{
      {"one still, repeated", {frame(10), frame(10), frame(10)}, 1},
      {"two stills, looping", {frame(10), frame(20), frame(10), frame(20), frame(10)}, 2},
      {"one pixel apart", {frame(10), frame(10, 639), frame(10), frame(10, 639)}, 2},
      {"another size", {frame(10), cv::Mat(240, 320, CV_8UC3, cv::Scalar::all(10))}, 2},
      {"the same pixels within a wider picture", {frame(10), wideFrame(10, 90).colRange(0, 640)}, 1},
      {"other pixels within a wider picture", {frame(90), wideFrame(10, 90).colRange(0, 640)}, 2},
      {"every frame new", {frame(1), frame(2), frame(3), frame(4)}, 4},
  };
  for (const Sequence& row : table)
  {
    peers::SearchMemo memo(8);
    CountingSearch counter;
    for (const cv::Mat& image : row.frames)
      memo.find(image, "settings", counter.search());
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

TEST(SearchMemo, ForgetsTheOldestFrameBeyondItsCapacity)
{
  peers::SearchMemo memo(2);
  CountingSearch counter;
  for (int grey : {1, 2, 3})
    memo.find(frame(grey), "s", counter.search());
  memo.find(frame(3), "s", counter.search());
  memo.find(frame(2), "s", counter.search());
  EXPECT_EQ(3, counter.count());
  memo.find(frame(1), "s", counter.search());
  EXPECT_EQ(4, counter.count());
}

TEST(SearchMemo, OtherSettingsOrForgettingMakeItSearchAgain)
{
  peers::SearchMemo memo(8);
  CountingSearch counter;
  memo.find(frame(10), "scale 1.1", counter.search());
  memo.find(frame(10), "scale 1.2", counter.search());
  EXPECT_EQ(2, counter.count());
  // Back to the first settings: what they found was dropped with the change.
  memo.find(frame(10), "scale 1.1", counter.search());
  EXPECT_EQ(3, counter.count());
  memo.forget();
  memo.find(frame(10), "scale 1.1", counter.search());
  EXPECT_EQ(4, counter.count());
}

TEST(SearchMemo, WithNoCapacityEveryFrameIsSearched)
{
  peers::SearchMemo memo(0);
  CountingSearch counter;
  memo.find(frame(10), "s", counter.search());
  memo.find(frame(10), "s", counter.search());
  EXPECT_EQ(2, counter.count());
}
}  // namespace
