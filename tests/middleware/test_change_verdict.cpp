// A configuration change is judged when it is requested: the caller learns
// whether the key's conversion takes the text and which text is then in
// force, while the variable itself changes only when the change is applied.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rtm/ConfigAdmin.h"

namespace
{
using Change = RTC::ConfigAdmin::Change;

// The addresses the switch conversion was given, to tell a scratch value
// from the bound variable.
std::vector<const void*> g_switchTargets;

// A component's own conversion: exactly "on" or "off".
bool stringToSwitch(bool& value, const char* text)
{
  g_switchTargets.push_back(&value);
  const std::string word = text;
  if (word != "on" && word != "off")
    return false;
  value = word == "on";
  return true;
}

struct Variables
{
  int count = 0;
  double rate = 0;
  bool flag = false;
  std::string name;
  bool on = false;

  bool operator==(const Variables& other) const
  {
    return count == other.count && rate == other.rate && flag == other.flag && name == other.name &&
           on == other.on;
  }
};

// Every kind of binding, and "unbound", a key of the active set alone.
void bindAll(RTC::ConfigAdmin& admin, Variables& variables)
{
  admin.bindParameter("count", variables.count, "5");
  admin.bindParameter("rate", variables.rate, "0.5");
  admin.bindParameter("flag", variables.flag, "1");
  admin.bindParameter("name", variables.name, "first");
  admin.bindParameter("switch", variables.on, "on", stringToSwitch);
  coil::Properties active;
  active.setProperty("unbound", "as configured");
  admin.setActiveSet(active);
  admin.applyAll();
}

struct Request
{
  const char* key;
  const char* text;
  Change::Verdict verdict;
  const char* inForce;
};

const std::vector<Request> requests{
    {"count", "12", Change::Taken, "12"},
    {"count", " -4 ", Change::Taken, " -4 "},
    {"count", "abc", Change::NotTaken, "5"},
    {"count", "3.5", Change::NotTaken, "5"},
    {"count", "", Change::NotTaken, "5"},
    {"rate", "2.25", Change::Taken, "2.25"},
    {"rate", "1e3", Change::Taken, "1e3"},
    {"rate", "abc", Change::NotTaken, "0.5"},
    {"rate", "nan", Change::NotTaken, "0.5"},
    {"flag", "0", Change::Taken, "0"},
    {"flag", "true", Change::NotTaken, "1"},
    {"flag", " false", Change::NotTaken, "1"},
    {"name", "", Change::Taken, ""},
    {"name", " two words ", Change::Taken, " two words "},
    {"switch", "off", Change::Taken, "off"},
    {"switch", " off", Change::NotTaken, "on"},
    {"switch", "1", Change::NotTaken, "on"},
    {"unbound", "anything", Change::Taken, "anything"},
    {"no_such_key", "1", Change::NoSuchKey, ""},
};

TEST(ChangeVerdict, TheRequestSaysWhatTheChangePutsInForce)
{
  for (const Request& row : requests)
  {
    RTC::ConfigAdmin admin;
    Variables variables;
    bindAll(admin, variables);
    const Change change = admin.requestChange(row.key, row.text);
    const std::string request = std::string(row.key) + " '" + row.text + "'";
    EXPECT_EQ(change.verdict, row.verdict) << request;
    EXPECT_EQ(change.inForce, row.inForce) << request;

    admin.applyPending();
    std::string text;
    EXPECT_EQ(admin.getValue(row.key, text), row.verdict != Change::NoSuchKey) << request;
    EXPECT_EQ(text, row.inForce) << request;
  }
}

TEST(ChangeVerdict, TheRequestLeavesTheVariablesToTheApplyingThread)
{
  for (const Request& row : requests)
  {
    RTC::ConfigAdmin admin;
    Variables variables;
    bindAll(admin, variables);
    const Variables bound = variables;
    g_switchTargets.clear();
    admin.requestChange(row.key, row.text);
    const std::string request = std::string(row.key) + " '" + row.text + "'";
    EXPECT_TRUE(variables == bound) << request;
    for (const void* target : g_switchTargets)
      EXPECT_NE(target, &variables.on) << request;
  }
}
}  // namespace
