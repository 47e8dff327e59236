// The value confirmation component: puts a received value to a person and
// forwards it when the person says yes, or at once when confirmation is off.
#pragma once

#include <memory>
#include <string>

#include "platform/WithSurroundings.h"
#include "rtm/DataFlowComponentBase.h"
#include "rtm/DataInPort.h"
#include "rtm/DataOutPort.h"
#include "rtm/Manager.h"
#include "rtm/idl/BasicDataTypeSkel.h"
#include "rtm/idl/ExtendedDataTypesSkel.h"
#include "rtm/idl/InterfaceDataTypesSkel.h"

class value_confirm : public RTC::DataFlowComponentBase, public platform::WithSurroundings
{
public:
  explicit value_confirm(RTC::Manager* manager);
  ~value_confirm() override;

  RTC::ReturnCode_t onInitialize() override;
  RTC::ReturnCode_t onActivated(RTC::UniqueId ec_id) override;
  RTC::ReturnCode_t onDeactivated(RTC::UniqueId ec_id) override;
  RTC::ReturnCode_t onExecute(RTC::UniqueId ec_id) override;

  // The typed ports, chosen by a type name ("TimedLong" ... "TimedUShort",
  // exact text). A name that selects no type changes nothing and gives false
  // (0.0 for the value); so does an operation that needs a port not built.
  void clearTypedPorts();
  // False, with nothing built, when the side's port of that type is already
  // built or the middleware refuses to register it.
  bool addInPortByType(std::string type);
  bool addOutPortByType(std::string type);
  // Ends the port's connections and removes it; on success the port is freed.
  bool removeInPortByType(std::string type);
  bool removeOutPortByType(std::string type);
  bool isNewByType(std::string type);
  bool isEmptyByType(std::string type);
  bool readByType(std::string type);
  bool writeByType(std::string type);
  void getInPortByType(std::string type, RTC::InPortBase*& port);
  void getOutPortByType(std::string type, RTC::OutPortBase*& port);
  double getInValueAsDouble(std::string type);
  void copyInToOut(std::string type);
  // True when the name selects one of the seven types.
  bool isPortTypeName(const std::string& type);

private:
  // Calls visit with the members of the type that name selects; otherwise
  // gives noSuchType.
  template <class Result, class Visit>
  Result visitType(const std::string& name, Result noSuchType, Visit visit);

  // Brings one side's typed port to the configured type; false on failure.
  bool switchTypedPort(std::string& registeredType, const char* portSuffix,
                       bool (value_confirm::*removeByType)(std::string),
                       bool (value_confirm::*addByType)(std::string));

  void forwardValue(double value);
  void askAbout(double value);
  // True when an answer waits on "answer" before the time-out.
  bool waitForAnswer();

  std::string m_port_type;
  double m_max_value;
  double m_min_value;
  bool m_check_function_on_off;
  int m_check_timeout_ms;

  RTC::TimedBoolean m_answer;
  RTC::InPort<RTC::TimedBoolean> m_answerIn;
  RTC::TimedBoolean m_answer_result;
  RTC::OutPort<RTC::TimedBoolean> m_answer_resultOut;
  RTC::TimedString m_reference_voice;
  RTC::OutPort<RTC::TimedString> m_reference_voiceOut;
  RTC::TimedDouble m_reference_value;
  RTC::OutPort<RTC::TimedDouble> m_reference_valueOut;

  RTC::TimedLong m_TimedLong_in;
  std::unique_ptr<RTC::InPort<RTC::TimedLong>> m_TimedLong_inIn;
  RTC::TimedLong m_TimedLong_out;
  std::unique_ptr<RTC::OutPort<RTC::TimedLong>> m_TimedLong_outOut;
  RTC::TimedShort m_TimedShort_in;
  std::unique_ptr<RTC::InPort<RTC::TimedShort>> m_TimedShort_inIn;
  RTC::TimedShort m_TimedShort_out;
  std::unique_ptr<RTC::OutPort<RTC::TimedShort>> m_TimedShort_outOut;
  RTC::TimedDouble m_TimedDouble_in;
  std::unique_ptr<RTC::InPort<RTC::TimedDouble>> m_TimedDouble_inIn;
  RTC::TimedDouble m_TimedDouble_out;
  std::unique_ptr<RTC::OutPort<RTC::TimedDouble>> m_TimedDouble_outOut;
  RTC::TimedFloat m_TimedFloat_in;
  std::unique_ptr<RTC::InPort<RTC::TimedFloat>> m_TimedFloat_inIn;
  RTC::TimedFloat m_TimedFloat_out;
  std::unique_ptr<RTC::OutPort<RTC::TimedFloat>> m_TimedFloat_outOut;
  RTC::TimedBoolean m_TimedBoolean_in;
  std::unique_ptr<RTC::InPort<RTC::TimedBoolean>> m_TimedBoolean_inIn;
  RTC::TimedBoolean m_TimedBoolean_out;
  std::unique_ptr<RTC::OutPort<RTC::TimedBoolean>> m_TimedBoolean_outOut;
  RTC::TimedULong m_TimedULong_in;
  std::unique_ptr<RTC::InPort<RTC::TimedULong>> m_TimedULong_inIn;
  RTC::TimedULong m_TimedULong_out;
  std::unique_ptr<RTC::OutPort<RTC::TimedULong>> m_TimedULong_outOut;
  RTC::TimedUShort m_TimedUShort_in;
  std::unique_ptr<RTC::InPort<RTC::TimedUShort>> m_TimedUShort_inIn;
  RTC::TimedUShort m_TimedUShort_out;
  std::unique_ptr<RTC::OutPort<RTC::TimedUShort>> m_TimedUShort_outOut;

  std::string m_in_port_type;
  std::string m_out_port_type;
};

extern "C"
{
  void value_confirmInit(RTC::Manager* manager);
}
