// A component's configuration: the profile's defaults, overlaid by the
// manager's file and -o options; texts a key cannot take fall back to its
// default; changes reach the component between cycles only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ComponentHarness.h"
#include "Eventually.h"
#include "ManagerSession.h"
#include "Relay.h"
#include "ScratchDir.h"

namespace
{
using middleware_test::eventually;
using middleware_test::ManagerSession;
using middleware_test::ScratchDir;
using testing_support::ComponentHarness;

// Gives the harness's component as a Relay, throwing when the cast finds some other type or none,
// so a test stops with an error instead of using a null reference.
Relay& relayOf(ComponentHarness& harness)
{
  auto* relay = dynamic_cast<Relay*>(harness.component());
  if (relay == nullptr)
    throw std::runtime_error("no Relay was created");
  return *relay;
}

// Sends value through the relay once and gives what it wrote.
long passThrough(ComponentHarness& harness, long value)
{
  // Uses ports of its own: feed is connected to the relay's "in" and the relay's "out" to listen,
  // then one write and one tick carry the value through. If nothing arrives, the failed check is
  // recorded and the value-initialised 0 is returned.
  RTC::TimedLong in{{0, 0}, static_cast<CORBA::Long>(value)};
  RTC::OutPort<RTC::TimedLong> feed("feed", in);
  RTC::TimedLong out{};
  RTC::InPort<RTC::TimedLong> listen("listen", out);
  feed.connect(harness.inPort("in"));
  harness.outPort("out").connect(listen);
  feed.write();
  harness.tick();
  EXPECT_TRUE(listen.read());
  return out.data;
}

TEST(Configuration, KeysStartWithTheProfilesDefaults)
{
  ComponentHarness h(RelayInit, "Relay");
  Relay& relay = relayOf(h);
  // The profile's defaults are gain 1, label "relay" and announce off; the stored text of gain
  // reads "1", and getValue answers false for a key the profile lacks.
  EXPECT_EQ(relay.gain(), 1);
  EXPECT_EQ(relay.label(), "relay");
  EXPECT_FALSE(relay.announces());
  std::string text;
  ASSERT_TRUE(h.component()->configuration().getValue("gain", text));
  EXPECT_EQ(text, "1");
  EXPECT_FALSE(h.component()->configuration().getValue("no_such_key", text));
}

struct Layering
{
  const char* file;
  std::vector<std::string> options;
  int gain;
  const char* label;
};

TEST(Configuration, OptionsOverrideTheFileWhichOverridesTheProfile)
{
  // The second row ends its lines with \r\n and still gives gain 5. In the fourth row the option
  // names the type while the file names the instance Relay0, and the file's 8 wins, so which key
  // is named counts before where it comes from.
  const std::vector<Layering> table{
      {"Relay.conf.default.gain: 4\n", {}, 4, "relay"},
      {"# written elsewhere\r\nRelay.conf.default.gain: 5\r\n", {}, 5, "relay"},
      {"Relay.conf.default.gain: 4\n", {"-o", "Relay.conf.default.gain:6"}, 6, "relay"},
      // An instance's own key beats its type's, wherever either comes from.
      {"Relay0.conf.default.gain: 8\n", {"-o", "Relay.conf.default.gain:6"}, 8, "relay"},
      {"Relay.conf.default.label:   two words  \n", {}, 1, "two words"},
      {"Relay.conf.default.label: from file\n",
       {"-o", "Relay0.conf.default.label: from option"},
       1,
       "from option"},
      // Keys of other types and instances are not this component's.
      {"Other.conf.default.gain: 9\nRelay1.conf.default.gain: 9\n", {}, 1, "relay"},
  };
  for (const Layering& row : table)
  {
    // A fresh directory and manager session per row keep one row's file and instances out of the
    // next, so the component each row creates is Relay0.
    ScratchDir dir;
    // The options stand before the file on the line and still win.
    std::vector<std::string> options = row.options;
    options.insert(options.end(), {"-o", "exec_cxt.periodic.type:StepExecutionContext", "-f",
                                   dir.write("relay.conf", row.file)});
    ManagerSession manager(options);
    // Registers the Relay type by calling its initialiser on this manager, so createComponent
    // finds it without loading a module.
    RelayInit(&*manager);
    auto* relay = dynamic_cast<Relay*>(manager->createComponent("Relay"));
    ASSERT_NE(relay, nullptr) << row.file;
    EXPECT_EQ(relay->gain(), row.gain) << row.file;
    EXPECT_EQ(relay->label(), row.label) << row.file;
  }
}

struct Rejection
{
  const char* key;
  const char* text;
  int gain;
  bool announce;
};

// Only a whole integer, with spaces around it allowed, is taken: " -4 " gives -4, while "12x",
// "3.5", "" and "99999999999", beyond the range of int, give the default 1. Announce is on only
// for "1".
const std::vector<Rejection> textsAndWhatTheyGive{
    {"gain", "12", 12, false},     {"gain", " -4 ", -4, false}, {"gain", "abc", 1, false},
    {"gain", "12x", 1, false},     {"gain", "3.5", 1, false},   {"gain", "99999999999", 1, false},
    {"gain", "", 1, false},        {"announce", "1", 1, true},  {"announce", "true", 1, false},
    {"announce", "yes", 1, false},
};

TEST(Configuration, AConfiguredTextTheKeyCannotTakeGivesItsDefault)
{
  for (const Rejection& row : textsAndWhatTheyGive)
  {
    ComponentHarness h(RelayInit, "Relay",
                       {std::string("Relay.conf.default.") + row.key + ":" + row.text});
    EXPECT_EQ(relayOf(h).gain(), row.gain) << row.key << " '" << row.text << "'";
    EXPECT_EQ(relayOf(h).announces(), row.announce) << row.key << " '" << row.text << "'";
  }
}

TEST(Configuration, AChangedTextTheKeyCannotTakeGivesItsDefaultNotThePreviousValue)
{
  ComponentHarness h(RelayInit, "Relay",
                     {"Relay.conf.default.gain:7", "Relay.conf.default.announce:1"});
  for (const Rejection& row : textsAndWhatTheyGive)
  {
    // Both keys are set back to 7 and on before each row, so a rejected text shows up as the
    // default rather than what stood before: "abc" for gain gives 1, not 7.
    ASSERT_TRUE(h.configure("gain", "7"));
    ASSERT_TRUE(h.configure("announce", "1"));
    ASSERT_TRUE(h.configure(row.key, row.text));
    h.tick();
    const int gain = row.key == std::string("gain") ? row.gain : 7;
    const bool announce = row.key == std::string("announce") ? row.announce : true;
    EXPECT_EQ(relayOf(h).gain(), gain) << row.key << " '" << row.text << "'";
    EXPECT_EQ(relayOf(h).announces(), announce) << row.key << " '" << row.text << "'";
  }
}

TEST(Configuration, AChangeArrivesAtTheNextCycleAndBeforeActivation)
{
  ComponentHarness h(RelayInit, "Relay");
  Relay& relay = relayOf(h);
  // An unknown key is refused. An accepted change is held: gain() stays 1 until activation, whose
  // use of gain already sees 7.
  EXPECT_FALSE(h.configure("no_such_key", "1"));

  ASSERT_TRUE(h.configure("gain", "7"));
  EXPECT_EQ(relay.gain(), 1);
  ASSERT_EQ(h.activate(), RTC::RTC_OK);
  EXPECT_EQ(relay.lastGainUsed(), 7);

  // After activation the change waits for the next tick: gain() still reads 7, the tick inside
  // passThrough gives 5 × -3 = -15, while the stored text already reads "-3".
  ASSERT_TRUE(h.configure("gain", "-3"));
  EXPECT_EQ(relay.gain(), 7);
  EXPECT_EQ(passThrough(h, 5), -15);
  std::string text;
  ASSERT_TRUE(h.component()->configuration().getValue("gain", text));
  EXPECT_EQ(text, "-3");
}

TEST(Configuration, AChangeNeverLandsInTheMiddleOfARunningCycle)
{
  // A thread of its own, cycles of 20 ms, each reading "gain" before and after its pause.
  ComponentHarness h(
      RelayInit, "Relay",
      {"exec_cxt.periodic.type:PeriodicExecutionContext", "Relay.conf.default.pause_ms:20"});
  Relay& relay = relayOf(h);
  ASSERT_EQ(h.activate(), RTC::RTC_OK);
  // Each round waits until the relay's thread is inside a cycle before changing gain, so every
  // change arrives while a cycle runs.
  for (int gain = 2; gain <= 6; ++gain)
  {
    ASSERT_TRUE(eventually([&relay] { return relay.insideCycle(); }));
    ASSERT_TRUE(h.configure("gain", std::to_string(gain)));
    EXPECT_TRUE(eventually([&relay, gain] { return relay.lastGainUsed() == gain; })) << gain;
  }
  EXPECT_FALSE(relay.sawGainChangeMidCycle());
  EXPECT_EQ(h.deactivate(), RTC::RTC_OK);
}
}  // namespace
