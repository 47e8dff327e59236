// The question and answer with a person about each value received.
#include <chrono>
#include <iostream>
#include <locale>
#include <sstream>
#include <string>

#include "value_confirm.h"

namespace
{
// The console and the speech output expect Shift-JIS (code page 932).
// "データが入力されました" (a value has arrived)
const char* const kValueArrived =
    "\x83\x66\x81\x5b\x83\x5e\x82\xaa\x93\xfc\x97\xcd\x82\xb3\x82\xea\x82\xdc\x82\xb5\x82\xbd";
// "データは設定範囲外の値でした" (the value was outside the configured range)
const char* const kOutOfRange =
    "\x83\x66\x81\x5b\x83\x5e\x82\xcd\x90\xdd\x92\xe8\x94\xcd\x88\xcd"
    "\x8a\x4f\x82\xcc\x92\x6c\x82\xc5\x82\xb5\x82\xbd";
// "入力されたデータは" (the value received is), before the number
const char* const kQuestionHead =
    "\x93\xfc\x97\xcd\x82\xb3\x82\xea\x82\xbd\x83\x66\x81\x5b\x83\x5e\x82\xcd";
// "です。合っていますか？" (. Is that right?), after the number
const char* const kQuestionTail =
    "\x82\xc5\x82\xb7\x81\x42\x8d\x87\x82\xc1\x82\xc4\x82\xa2\x82\xdc\x82\xb7\x82\xa9\x81\x48";
// "返事が無いのでタイムアウトします" (no answer, so the wait times out)
const char* const kNoAnswer =
    "\x95\xd4\x8e\x96\x82\xaa\x96\xb3\x82\xa2\x82\xcc\x82\xc5\x83\x5e"
    "\x83\x43\x83\x80\x83\x41\x83\x45\x83\x67\x82\xb5\x82\xdc\x82\xb7";

const int kPauseMs = 100;

void printLine(const std::string& text)
{
  std::cout << text << std::endl;
}

// A stream's default double format, whatever the process's locale.
std::ostringstream numberStream()
{
  std::ostringstream oss;
  oss.imbue(std::locale::classic());
  return oss;
}

std::string formatNumber(double value)
{
  std::ostringstream oss = numberStream();
  oss << value;
  return oss.str();
}

// Formed in 64 bits, so that a time-out up to the largest int still ends.
bool waitIsOver(int pauses, int timeoutMs)
{
  return static_cast<long long>(pauses) * kPauseMs > timeoutMs;
}
}  // namespace

RTC::ReturnCode_t value_confirm::onExecute(RTC::UniqueId ec_id)
{
  if (!isNewByType(m_in_port_type))
    return RTC::RTC_OK;
  printLine(kValueArrived);
  while (!isEmptyByType(m_in_port_type))
    readByType(m_in_port_type);
  const double value = getInValueAsDouble(m_in_port_type);

  // Written so that a NaN fails it.
  if (!(m_min_value <= value && value <= m_max_value))
  {
    printLine(kOutOfRange);
    return RTC::RTC_OK;
  }
  if (!m_check_function_on_off)
  {
    forwardValue(value);
    return RTC::RTC_OK;
  }

  askAbout(value);
  if (!waitForAnswer())
  {
    printLine(kNoAnswer);
    return RTC::RTC_OK;
  }
  while (!m_answerIn.isEmpty())
    m_answerIn.read();
  if (m_answer.data)
  {
    printLine("Answer:Yes");
    forwardValue(value);
  }
  else
  {
    printLine("Answer:No");
  }
  m_answer_result.data = m_answer.data;
  m_answer_resultOut.write();
  return RTC::RTC_OK;
}

void value_confirm::forwardValue(double value)
{
  printLine("Send InPortdata=" + formatNumber(value));
  copyInToOut(m_out_port_type);
  writeByType(m_out_port_type);
}

void value_confirm::askAbout(double value)
{
  std::ostringstream oss = numberStream();
  oss << kQuestionHead << value << kQuestionTail;
  const std::string text = oss.str();
  printLine(text);

  m_reference_voice.data = text.c_str();
  m_reference_voiceOut.write();
  // The record owns its copy of the text: giving it an empty one frees the
  // question, and nothing refers to the freed text afterwards.
  m_reference_voice.data = "";

  m_reference_value.data = value;
  m_reference_valueOut.write();
}

// The answer port is looked at before each pause and not after the last, so
// an answer that arrives during the last pause waits for the next question.
bool value_confirm::waitForAnswer()
{
  int pauses = 0;
  while (!m_answerIn.isNew())
  {
    m_surroundings->pause(std::chrono::milliseconds(kPauseMs));
    ++pauses;
    if (waitIsOver(pauses, m_check_timeout_ms))
      return false;
  }
  return true;
}
