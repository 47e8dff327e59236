/*
 * Keeps configuration variables bound by key, each with a default text, an assign callback that
 * sets the variable and a takes check, alongside an active set of texts. requestChange checks a
 * new text and queues it; applyPending, which the execution context calls before state changes and
 * before each period, assigns the queued texts, and the default text goes into the active set when
 * assign refuses one. applyAll assigns the whole active set at once. Every method holds one mutex,
 * so the callbacks run under it. getValue and keys look at the active set first, then at the
 * defaults.
 */
#include "rtm/ConfigAdmin.h"

namespace RTC
{
bool ConfigAdmin::bind(const std::string& key, const std::string& defaultText,
                       std::function<bool(const std::string&)> assign,
                       std::function<bool(const std::string&)> takes)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  // A key binds once; a second bind keeps the first binding and returns false.
  if (m_bindings.count(key) != 0)
    return false;
  // The variable starts at its default, whatever the active set holds later.
  assign(defaultText);
  m_bindings[key] = Binding{defaultText, std::move(assign), std::move(takes)};
  return true;
}

void ConfigAdmin::setActiveSet(const coil::Properties& texts)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  m_active = texts;
}

void ConfigAdmin::applyAll()
{
  std::lock_guard<std::mutex> lock(m_mutex);
  for (auto& entry : m_bindings)
  {
    // Keys missing from the active set keep their current value; a text that assign refuses is
    // replaced in the active set by the default text.
    if (m_active.hasKey(entry.first) && !entry.second.assign(m_active.getProperty(entry.first)))
      m_active.setProperty(entry.first, entry.second.defaultText);
  }
}

ConfigAdmin::Change ConfigAdmin::requestChange(const std::string& key, const std::string& text)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  auto binding = m_bindings.find(key);
  // Keys in the active set with no binding are accepted as plain texts.
  if (binding == m_bindings.end() && !m_active.hasKey(key))
    return Change{Change::NoSuchKey, std::string()};
  // Queued either way: a rejected text still gives the variable the value of
  // the default text when it is applied.
  m_pending.emplace_back(key, text);
  // An unbound key is always taken; otherwise takes decides, and a refusal reports the default
  // text the key will get.
  if (binding == m_bindings.end() || binding->second.takes(text))
    return Change{Change::Taken, text};
  return Change{Change::NotTaken, binding->second.defaultText};
}

void ConfigAdmin::applyPending()
{
  std::lock_guard<std::mutex> lock(m_mutex);
  for (const auto& change : m_pending)
  {
    auto binding = m_bindings.find(change.first);
    const bool accepted = binding == m_bindings.end() || binding->second.assign(change.second);
    // Example: key gain with default 10 and queued text abc that assign refuses: the active set
    // records 10.
    m_active.setProperty(change.first, accepted ? change.second : binding->second.defaultText);
  }
  m_pending.clear();
}

// The active text wins over the default; an unknown key returns false and leaves text as it was.
bool ConfigAdmin::getValue(const std::string& key, std::string& text) const
{
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_active.hasKey(key))
  {
    text = m_active.getProperty(key);
    return true;
  }
  auto binding = m_bindings.find(key);
  if (binding == m_bindings.end())
    return false;
  text = binding->second.defaultText;
  return true;
}

std::vector<std::string> ConfigAdmin::keys() const
{
  std::lock_guard<std::mutex> lock(m_mutex);
  // Active keys first, then bound keys missing from the active set, so each key appears once.
  std::vector<std::string> all = m_active.propertyNames();
  for (const auto& entry : m_bindings)
  {
    if (!m_active.hasKey(entry.first))
      all.push_back(entry.first);
  }
  return all;
}
}  // namespace RTC
