// A component's configuration: bound variables, their active texts and the
// changes waiting to be applied on the execution-context thread.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "coil/Properties.h"
#include "coil/stringutil.h"

namespace RTC
{
class ConfigAdmin
{
public:
  // Binds var to key and gives it the value of the default text at once. A
  // text that conversion rejects gives var the value of the default text.
  template <class VarType>
  bool bindParameter(const char* key, VarType& var, const char* defaultText,
                     bool (*conversion)(VarType&, const char*) = coil::stringTo)
  {
    auto assign = [&var, conversion, def = std::string(defaultText)](const std::string& text) {
      if (conversion(var, text.c_str()))
        return true;
      conversion(var, def.c_str());
      return false;
    };
    // The variable belongs to the execution-context thread, so a text is
    // judged on a value of its own.
    auto takes = [conversion](const std::string& text) {
      VarType scratch{};
      return conversion(scratch, text.c_str());
    };
    return bind(key, defaultText, assign, takes);
  }

  // What a requested change does, known when it is requested.
  struct Change
  {
    enum Verdict
    {
      Taken,     // the text goes in force
      NotTaken,  // the binding's conversion rejects it: the default text goes in force
      NoSuchKey  // nothing: the key is neither bound nor in the set
    };
    Verdict verdict;
    std::string inForce;
  };

  // The active set: texts that override the defaults, from the profile and
  // the manager's configuration. Applied to the variables by applyAll.
  void setActiveSet(const coil::Properties& texts);
  // Gives every bound variable its active text.
  void applyAll();

  // Queues a change to a key that is bound or in the set; a key in the set
  // that is not bound takes any text.
  Change requestChange(const std::string& key, const std::string& text);
  // Applies the queued changes; only from the thread that runs the callbacks.
  // A rejected text leaves the default text active, as the variable does.
  void applyPending();

  bool getValue(const std::string& key, std::string& text) const;
  std::vector<std::string> keys() const;

private:
  bool bind(const std::string& key, const std::string& defaultText,
            std::function<bool(const std::string&)> assign,
            std::function<bool(const std::string&)> takes);

  struct Binding
  {
    std::string defaultText;
    // Gives the variable the value of a text, or of the default text when
    // the text is rejected; false then.
    std::function<bool(const std::string&)> assign;
    // Whether the conversion takes a text; touches nothing but a value of its own.
    std::function<bool(const std::string&)> takes;
  };

  mutable std::mutex m_mutex;
  std::map<std::string, Binding> m_bindings;
  coil::Properties m_active;
  std::vector<std::pair<std::string, std::string>> m_pending;
};
}  // namespace RTC
