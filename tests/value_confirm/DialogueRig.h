// One activated value_confirm with a test-side end on each of the ports of
// the dialogue, and the pauses of its wait under the test's control.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ComponentHarness.h"
#include "FakeSurroundings.h"
#include "TestPorts.h"
#include "WriteOrder.h"
#include "value_confirm.h"

// The manager's "key:value" override of one configuration key.
inline std::string configured(const std::string& keyAndValue)
{
  return "value_confirm.conf.default." + keyAndValue;
}

template <class T>
class DialogueRig
{
public:
  // conf: "key:value" texts of the component's configuration keys.
  explicit DialogueRig(const std::string& typeName, const std::vector<std::string>& conf = {})
      : harness(value_confirmInit, "value_confirm", overrides(typeName, conf)),
        activation(harness.activate()),
        value(harness.inPort(typeName + "_in")),
        answer(harness.inPort("answer")),
        voice(harness.outPort("reference_voice")),
        reference(harness.outPort("reference_value")),
        result(harness.outPort("answer_result")),
        forwarded(harness.outPort(typeName + "_out")),
        order({&harness.outPort("reference_voice"), &harness.outPort("reference_value"),
               &harness.outPort(typeName + "_out"), &harness.outPort("answer_result")})
  {
    dynamic_cast<value_confirm&>(*harness.component()).setSurroundings(surroundings);
  }

  // One period; gives what the component printed on standard output.
  std::string tick()
  {
    testing::internal::CaptureStdout();
    harness.tick();
    return testing::internal::GetCapturedStdout();
  }

  std::shared_ptr<testing_support::FakeSurroundings> surroundings =
      std::make_shared<testing_support::FakeSurroundings>();
  testing_support::ComponentHarness harness;
  RTC::ReturnCode_t activation;
  Sender<T> value;
  Sender<RTC::TimedBoolean> answer;
  Receiver<RTC::TimedString> voice;
  Receiver<RTC::TimedDouble> reference;
  Receiver<RTC::TimedBoolean> result;
  Receiver<T> forwarded;
  WriteOrder order;

private:
  static std::vector<std::string> overrides(const std::string& typeName,
                                            const std::vector<std::string>& conf)
  {
    std::vector<std::string> texts{configured("port_type:" + typeName)};
    for (const std::string& keyAndValue : conf)
      texts.push_back(configured(keyAndValue));
    return texts;
  }
};
