// Profiles and configurations: ordered texts with dotted keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "coil/Properties.h"

namespace
{
using Keys = std::vector<std::string>;

// One key and its value a line.
// clang-format off
const char* const profile_spec[] = {
    "type_name", "Relay",
    "max_instance", "2",
    "conf.default.gain", "1",
    "conf.default.label", "",
    "conf.__widget__.gain", "text",
    "conf.default.pause_ms", "0",
    "",
    "after_the_end", "never read",
};
// clang-format on

TEST(Properties, ReadsAProfileArrayUpToTheEmptyText)
{
  // The spec is read as key and value pairs up to the first empty text in a key's place. An empty
  // value, such as the label's, does not stop the reading, so six entries are stored and
  // "after_the_end" is not.
  const coil::Properties profile(profile_spec);
  EXPECT_EQ(profile.size(), 6u);
  EXPECT_EQ(profile.getProperty("type_name"), "Relay");
  EXPECT_TRUE(profile.hasKey("conf.default.label"));
  // The default is used only for an absent key, so a key stored with the empty text returns "" and
  // not "unset".
  EXPECT_EQ(profile.getProperty("conf.default.label", "unset"), "");
  EXPECT_FALSE(profile.hasKey("after_the_end"));
}

TEST(Properties, GivesTheDefaultOnlyForAMissingKey)
{
  const coil::Properties profile(profile_spec);
  // With no default given, a missing key reads as the empty text.
  EXPECT_EQ(profile.getProperty("vendor"), "");
  EXPECT_EQ(profile.getProperty("vendor", "nobody"), "nobody");
  EXPECT_EQ(profile.getProperty("max_instance", "9"), "2");
}

TEST(Properties, KeepsTheOrderInWhichKeysWereFirstSet)
{
  coil::Properties config;
  config.setProperty("b", "1");
  config.setProperty("a", "2");
  // setProperty returns the value it replaced, here "1". Overwriting keeps "b" in its first
  // position.
  EXPECT_EQ(config.setProperty("b", "3"), "1");
  config.setProperty("c", "4");
  EXPECT_EQ(config.propertyNames(), (Keys{"b", "a", "c"}));
  EXPECT_EQ(config.getProperty("b"), "3");

  EXPECT_TRUE(config.removeProperty("a"));
  EXPECT_FALSE(config.removeProperty("a"));
  EXPECT_EQ(config.propertyNames(), (Keys{"b", "c"}));
  // A removed key that is set again counts as new and goes to the end.
  config.setProperty("a", "5");
  EXPECT_EQ(config.propertyNames(), (Keys{"b", "c", "a"}));
}

TEST(Properties, GetNodeTakesTheEntriesBelowAWholeKeyPart)
{
  const coil::Properties profile(profile_spec);
  // getNode drops the prefix and its dot and keeps the profile's order. Entries under
  // conf.__widget__ are not below conf.default.
  const coil::Properties defaults = profile.getNode("conf.default");
  EXPECT_EQ(defaults.propertyNames(), (Keys{"gain", "label", "pause_ms"}));
  EXPECT_EQ(defaults.getProperty("gain"), "1");

  EXPECT_EQ(profile.getNode("conf").propertyNames(),
            (Keys{"default.gain", "default.label", "__widget__.gain", "default.pause_ms"}));
  // A prefix must match whole dotted parts, so "conf.def" matches nothing. A key with a value of
  // its own, such as type_name, has no entries below it.
  EXPECT_EQ(profile.getNode("conf.def").size(), 0u);
  EXPECT_EQ(profile.getNode("type_name").size(), 0u);
}

TEST(Properties, MergingOverridesValuesAndAppendsNewKeys)
{
  coil::Properties active = coil::Properties(profile_spec).getNode("conf.default");
  coil::Properties overrides;
  overrides.setProperty("extra", "x");
  overrides.setProperty("gain", "5");
  // operator<< overwrites existing keys in place and appends new ones in the source's order. The
  // source is left unchanged.
  active << overrides;
  EXPECT_EQ(active.propertyNames(), (Keys{"gain", "label", "pause_ms", "extra"}));
  EXPECT_EQ(active.getProperty("gain"), "5");
  EXPECT_EQ(overrides.size(), 2u);
}
}  // namespace
