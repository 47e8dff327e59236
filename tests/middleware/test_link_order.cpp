// The numbers a reader remembers per link: bounded, the link taken from least
// recently making room for a new one, so that writers that come and go for
// as long as a reader runs do not make it grow.
#include <gtest/gtest.h>

#include <string>

#include "rtm/LinkOrder.h"

namespace
{
TEST(LinkOrder, TheLinkTakenFromLeastRecentlyMakesRoomForANewOne)
{
  RTC::LinkOrder order;
  ASSERT_TRUE(order.take("quiet", 5));
  ASSERT_TRUE(order.take("busy", 5));
  for (size_t k = 2; k < RTC::LinkOrder::kRememberedLinks; ++k)
    ASSERT_TRUE(order.take("other" + std::to_string(k), 1));
  ASSERT_TRUE(order.take("busy", 6));
  EXPECT_FALSE(order.take("quiet", 5)) << "forgotten while no new link needed room";

  ASSERT_TRUE(order.take("new", 1));
  EXPECT_TRUE(order.take("quiet", 1)) << "remembered, though taken from least recently";
  EXPECT_FALSE(order.take("busy", 6)) << "forgotten, though taken from most recently";
  EXPECT_FALSE(order.take("new", 1)) << "forgotten as soon as it came";
}
}  // namespace
