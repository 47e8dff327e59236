// The component as the manager sees it: profile, factory and loading by name.
#include "HueMaskFixture.h"

namespace
{
using ComponentTest = HueMaskTest;

// Entries must match both in value and in order; instance_name is left out of the comparison.
TEST_F(ComponentTest, ProfileEntriesInOrder)
{
  // Defaults give hue 0 to 15, saturation 50 to 255 and value 0 to 255; each threshold is
  // constrained to 0 through 255, and the display flag is a radio choice of 0 or 1.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"implementation_id", "HueMask"},
      {"type_name", "HueMask"},
      {"description", "detection"},
      {"version", "1.0.0"},
      {"vendor", "Ostrivane"},
      {"category", "detection"},
      {"activity_type", "PERIODIC"},
      {"kind", "DataFlowComponent"},
      {"max_instance", "1"},
      {"language", "C++"},
      {"lang_type", "compile"},
      {"conf.default.show_detected_image", "0"},
      {"conf.default.minH", "0"},
      {"conf.default.maxH", "15"},
      {"conf.default.minS", "50"},
      {"conf.default.maxS", "255"},
      {"conf.default.minV", "0"},
      {"conf.default.maxV", "255"},
      {"conf.__widget__.show_detected_image", "radio"},
      {"conf.__widget__.minH", "text"},
      {"conf.__widget__.maxH", "text"},
      {"conf.__widget__.minS", "text"},
      {"conf.__widget__.maxS", "text"},
      {"conf.__widget__.minV", "text"},
      {"conf.__widget__.maxV", "text"},
      {"conf.__constraints__.show_detected_image", "(0,1)"},
      {"conf.__constraints__.minH", "0<=,255>="},
      {"conf.__constraints__.maxH", "0<=,255>="},
      {"conf.__constraints__.minS", "0<=,255>="},
      {"conf.__constraints__.maxS", "0<=,255>="},
      {"conf.__constraints__.minV", "0<=,255>="},
      {"conf.__constraints__.maxV", "0<=,255>="},
  };
  const coil::Properties& profile = harness.component()->getProperties();
  std::vector<std::pair<std::string, std::string>> actual;
  for (const std::string& key : profile.propertyNames())
  {
    if (key != "instance_name")
      actual.emplace_back(key, profile.getProperty(key));
  }
  EXPECT_EQ(actual, expected);
}

TEST_F(ComponentTest, OneInstanceOnly)
{
  // max_instance is 1 and the fixture has already created one HueMask, so a second create gives
  // null.
  EXPECT_EQ(harness.manager().createComponent("HueMask"), nullptr);
}

TEST(HueMaskModuleTest, LoadsByName)
{
  // This host's init registers nothing, so the component created below can only come from loading
  // the module by name.
  testing_support::ComponentHarness host([](RTC::Manager*) {}, "none");
  ASSERT_TRUE(host.manager().load("HueMask"));
  EXPECT_NE(host.manager().createComponent("HueMask"), nullptr);
}
}  // namespace
