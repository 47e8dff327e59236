#include "value_confirm.h"

#include <string>

#include "coil/Properties.h"
#include "rtm/FaultReport.h"

namespace
{
// One key and its value a line.
// clang-format off
const char* const value_confirm_profile[] = {
    "implementation_id", "value_confirm",
    "type_name", "value_confirm",
    "description", "checker",
    "version", "1.0.0",
    "vendor", "Ostrivane",
    "category", "checker",
    "activity_type", "PERIODIC",
    "kind", "DataFlowComponent",
    "max_instance", "5",
    "language", "C++",
    "lang_type", "compile",
    "conf.default.port_type", "TimedLong",
    "conf.default.max_value", "1000.0",
    "conf.default.min_value", "0.0",
    "conf.default.check_function_on_off", "true",
    "conf.default.check_timeout_ms", "15000",
    "conf.__widget__.port_type", "radio",
    "conf.__widget__.max_value", "text",
    "conf.__widget__.min_value", "text",
    "conf.__widget__.check_function_on_off", "radio",
    "conf.__widget__.check_timeout_ms", "text",
    "conf.__constraints__.port_type",
    "(TimedLong,TimedShort,TimedDouble,TimedFloat,TimedBoolean,TimedULong,TimedUShort)",
    "conf.__constraints__.check_function_on_off", "(true,false)",
    ""};
// clang-format on

// The on/off switch is offered as "true"/"false" by configuration tools,
// while files written by hand often say 1/0: both spellings are accepted,
// exactly as written; anything else leaves the binding to its default.
bool stringToOnOff(bool& value, const char* text)
{
  if (text == nullptr)
    return false;
  const std::string word = text;
  if (word == "true" || word == "1")
    value = true;
  else if (word == "false" || word == "0")
    value = false;
  else
    return false;
  return true;
}
}  // namespace

value_confirm::value_confirm(RTC::Manager* manager)
    : RTC::DataFlowComponentBase(manager),
      m_answer(),
      m_answerIn("answer", m_answer, 64, false, false, 0, 0),
      m_answer_result(),
      m_answer_resultOut("answer_result", m_answer_result),
      m_reference_voice(),
      m_reference_voiceOut("reference_voice", m_reference_voice),
      m_reference_value(),
      m_reference_valueOut("reference_value", m_reference_value),
      m_TimedLong_in(),
      m_TimedLong_out(),
      m_TimedShort_in(),
      m_TimedShort_out(),
      m_TimedDouble_in(),
      m_TimedDouble_out(),
      m_TimedFloat_in(),
      m_TimedFloat_out(),
      m_TimedBoolean_in(),
      m_TimedBoolean_out(),
      m_TimedULong_in(),
      m_TimedULong_out(),
      m_TimedUShort_in(),
      m_TimedUShort_out()
{
}

value_confirm::~value_confirm() = default;

RTC::ReturnCode_t value_confirm::onInitialize()
{
  addInPort("answer", m_answerIn);
  addOutPort("answer_result", m_answer_resultOut);
  addOutPort("reference_voice", m_reference_voiceOut);
  addOutPort("reference_value", m_reference_valueOut);

  bindParameter("port_type", m_port_type, "TimedLong");
  bindParameter("max_value", m_max_value, "1000.0");
  bindParameter("min_value", m_min_value, "0.0");
  bindParameter("check_function_on_off", m_check_function_on_off, "true", stringToOnOff);
  bindParameter("check_timeout_ms", m_check_timeout_ms, "15000");

  // The configured type is applied after this returns, so the ports of the
  // default type come first and the first activation switches them.
  clearTypedPorts();
  if (addInPortByType(m_port_type))
    m_in_port_type = m_port_type;
  if (addOutPortByType(m_port_type))
    m_out_port_type = m_port_type;
  return RTC::RTC_OK;
}

RTC::ReturnCode_t value_confirm::onActivated(RTC::UniqueId ec_id)
{
  // A mistyped type name must not tear down working ports and their
  // connections: the activation is refused and nothing changes.
  if (!isPortTypeName(m_port_type))
  {
    RTC::reportFault(getInstanceName(),
                     "port_type \"" + m_port_type +
                         "\" is none of TimedLong, TimedShort, TimedDouble, TimedFloat, "
                         "TimedBoolean, TimedULong, TimedUShort; the typed ports stay as they are");
    return RTC::RTC_ERROR;
  }
  if (!switchTypedPort(m_in_port_type, "_in", &value_confirm::removeInPortByType,
                       &value_confirm::addInPortByType))
    return RTC::RTC_ERROR;
  if (!switchTypedPort(m_out_port_type, "_out", &value_confirm::removeOutPortByType,
                       &value_confirm::addOutPortByType))
    return RTC::RTC_ERROR;
  return RTC::RTC_OK;
}

RTC::ReturnCode_t value_confirm::onDeactivated(RTC::UniqueId ec_id)
{
  return RTC::RTC_OK;
}

// An empty registeredType means that side has no typed port: the old one was
// removed and the new one could not be added. The next activation then only
// adds, so the component can always get its ports back.
bool value_confirm::switchTypedPort(std::string& registeredType, const char* portSuffix,
                                    bool (value_confirm::*removeByType)(std::string),
                                    bool (value_confirm::*addByType)(std::string))
{
  if (registeredType == m_port_type)
    return true;
  if (!registeredType.empty())
  {
    if (!(this->*removeByType)(registeredType))
    {
      RTC::reportFault(getInstanceName(), "the port " + registeredType + portSuffix +
                                              " could not be removed; it stays in place");
      return false;
    }
    registeredType.clear();
  }
  if (!(this->*addByType)(m_port_type))
    return false;
  registeredType = m_port_type;
  return true;
}

RTC::RTObject_impl* value_confirmCreate(RTC::Manager* manager)
{
  return new value_confirm(manager);
}

void value_confirmDelete(RTC::RTObject_impl* component)
{
  delete component;
}

extern "C"
{
  void value_confirmInit(RTC::Manager* manager)
  {
    coil::Properties profile(value_confirm_profile);
    manager->registerFactory(profile, value_confirmCreate, value_confirmDelete);
  }
}
