/*
 * Checks how a scene is parsed from text into a peers::ScanScene, how renderScan turns it into one
 * range per step, and how readScanFile reads scans from a file. Each scene test renders 800 steps
 * and reads single steps against exact or near values. Malformed scenes and bad scan files must
 * fail and say why.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>

#include "ScanScene.h"

namespace
{
// The step that points straight ahead. With kStep at a 1024th of a full turn, 128 steps make 2π/8,
// so step 512 is 45 degrees to the left.
const int kAhead = 384;
const double kStep = 2 * 3.141592653589793 / 1024;

// A parse failure is only a non-fatal expectation, so the test goes on and renders whatever parsed
// holds.
peers::ScanScene scene(const std::string& text)
{
  peers::ScanScene parsed;
  std::string why;
  EXPECT_TRUE(peers::parseScene(text, parsed, why)) << why;
  return parsed;
}

TEST(ScanSceneTest, WallAloneIsFlatAheadAndAbsentBehind)
{
  const std::vector<double> scan = peers::renderScan(scene("wall=3000"), 800);
  ASSERT_EQ(800u, scan.size());
  EXPECT_DOUBLE_EQ(3000, scan[kAhead]);
  // 45 degrees to the left the wall is farther by the square root of two.
  const int leftStep = kAhead + 128;
  EXPECT_NEAR(3000 * std::sqrt(2.0), scan[leftStep], 1.0);
  // Behind the sensor there is no echo.
  EXPECT_DOUBLE_EQ(0, scan[0]);
}

TEST(ScanSceneTest, PersonStandsInFrontOfTheWallOnTheirSide)
{
  const std::vector<double> scan = peers::renderScan(scene("wall=3000; person=20,1200,150"), 800);
  // 20 degrees is 20π/180 / (2π/1024) = 56.9 steps, rounded to 57, so the centre is step 441.
  const int centreStep =
      kAhead + static_cast<int>(std::lround(20 * 3.141592653589793 / 180 / kStep));
  // The person stands 1200 away with a radius of 150, so the nearest point of the circle is 1200 -
  // 150 = 1050.
  EXPECT_DOUBLE_EQ(1050, scan[centreStep]);  // the near side of the circle
  EXPECT_DOUBLE_EQ(3000, scan[kAhead]);
  // This is step 327, 20 degrees to the right, where only the wall is seen. That is 3000 / cos 20°
  // ≈ 3193, farther than straight ahead.
  const int mirrored = 2 * kAhead - centreStep;
  EXPECT_GT(scan[mirrored], 3000);
}

TEST(ScanSceneTest, FarEchoesBeyondTheRangeGiveNoReading)
{
  const std::vector<double> scan = peers::renderScan(scene("wall=3000; max_range=2000"), 800);
  // The wall at 3000 lies past max_range 2000, so it reads 0, the same as no echo at all.
  EXPECT_DOUBLE_EQ(0, scan[kAhead]);
}

TEST(ScanSceneTest, MalformedScenesAreRefusedWithAReason)
{
  // The texts are refused for these reasons: a key with no value, a value that is not a number, a
  // person with two fields, a negative second field, an unknown key and a NaN.
  for (const char* text :
       {"wall", "wall=abc", "person=1,2", "person=10,-5,100", "door=3", "wall=nan"})
  {
    peers::ScanScene parsed;
    std::string why;
    EXPECT_FALSE(peers::parseScene(text, parsed, why)) << text;
    EXPECT_FALSE(why.empty()) << text;
  }
}

TEST(ScanSceneTest, ScanFilesHoldOneScanALine)
{
  const std::string path = ::testing::TempDir() + "scans.txt";
  {
    std::ofstream file(path);
    // A comment line and a blank line are skipped. Values may be split by commas or by spaces,
    // which leaves two scans.
    file << "# two scans\n1,2,3\n\n4 5 6 7\n";
  }
  std::vector<std::vector<double>> scans;
  std::string why;
  ASSERT_TRUE(peers::readScanFile(path, scans, why)) << why;
  ASSERT_EQ(2u, scans.size());
  EXPECT_EQ((std::vector<double>{4, 5, 6, 7}), scans[1]);

  {
    std::ofstream file(path);
    file << "1,2,x\n";
  }
  EXPECT_FALSE(peers::readScanFile(path, scans, why));
  // The failing line's number is given in why as ":1:".
  EXPECT_NE(std::string::npos, why.find(":1:"));
  EXPECT_FALSE(peers::readScanFile(path + ".missing", scans, why));
  std::remove(path.c_str());
}
}  // namespace
