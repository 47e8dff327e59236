#include "rtm/ConfigAdmin.h"

namespace RTC
{
bool ConfigAdmin::bind(const std::string& key, const std::string& defaultText,
                       std::function<bool(const std::string&)> assign)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_bindings.count(key) != 0)
    return false;
  assign(defaultText);
  m_bindings[key] = Binding{defaultText, std::move(assign)};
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
    if (m_active.hasKey(entry.first) && !entry.second.assign(m_active.getProperty(entry.first)))
      m_active.setProperty(entry.first, entry.second.defaultText);
  }
}

bool ConfigAdmin::requestChange(const std::string& key, const std::string& text)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_bindings.count(key) == 0 && !m_active.hasKey(key))
    return false;
  m_pending.emplace_back(key, text);
  return true;
}

void ConfigAdmin::applyPending()
{
  std::lock_guard<std::mutex> lock(m_mutex);
  for (const auto& change : m_pending)
  {
    auto binding = m_bindings.find(change.first);
    const bool accepted = binding == m_bindings.end() || binding->second.assign(change.second);
    m_active.setProperty(change.first, accepted ? change.second : binding->second.defaultText);
  }
  m_pending.clear();
}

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
  std::vector<std::string> all = m_active.propertyNames();
  for (const auto& entry : m_bindings)
  {
    if (!m_active.hasKey(entry.first))
      all.push_back(entry.first);
  }
  return all;
}
}  // namespace RTC
