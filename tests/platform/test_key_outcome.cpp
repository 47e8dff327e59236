// A key poll's result as the components read it.
#include <gtest/gtest.h>

#include "platform/KeyOutcome.h"

namespace
{
using platform::KeyOutcome;
using platform::keyOutcome;

TEST(KeyOutcome, OnlyTheQuitKeyQuits)
{
  EXPECT_EQ(keyOutcome(113, 113), KeyOutcome::QuitKeyPressed);
  EXPECT_EQ(keyOutcome(27, 113), KeyOutcome::Continue);
  EXPECT_EQ(keyOutcome(27, 27), KeyOutcome::QuitKeyPressed);
}

TEST(KeyOutcome, NoKeyContinues)
{
  EXPECT_EQ(keyOutcome(-1, 113), KeyOutcome::Continue);
}
}  // namespace
