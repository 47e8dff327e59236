/*
 * A string key-value store that remembers the order in which keys were first set. getNode and <<
 * walk the keys in that order.
 */
#include "coil/Properties.h"

namespace coil
{
namespace
{
const std::string kEmpty;
}

// Reads key, value pairs from an array until a null or empty key; a null value is taken as empty.
Properties::Properties(const char* const spec[])
{
  for (size_t i = 0; spec[i] != nullptr && spec[i][0] != '\0'; i += 2)
  {
    setProperty(spec[i], spec[i + 1] != nullptr ? spec[i + 1] : "");
  }
}

const std::string& Properties::getProperty(const std::string& key) const
{
  return getProperty(key, kEmpty);
}

// The result is a reference, possibly to def, so def must outlive the caller's use of it.
const std::string& Properties::getProperty(const std::string& key, const std::string& def) const
{
  auto it = m_values.find(key);
  return it == m_values.end() ? def : it->second;
}

// Returns the replaced value, or empty for a new key; only a new key is appended to the order.
std::string Properties::setProperty(const std::string& key, const std::string& value)
{
  auto it = m_values.find(key);
  if (it == m_values.end())
  {
    m_values.emplace(key, value);
    m_order.push_back(key);
    return std::string();
  }
  std::string old = it->second;
  it->second = value;
  return old;
}

bool Properties::hasKey(const std::string& key) const
{
  return m_values.count(key) != 0;
}

bool Properties::removeProperty(const std::string& key)
{
  if (m_values.erase(key) == 0)
    return false;
  for (auto it = m_order.begin(); it != m_order.end(); ++it)
  {
    if (*it == key)
    {
      m_order.erase(it);
      break;
    }
  }
  return true;
}

Properties Properties::getNode(const std::string& prefix) const
{
  Properties node;
  const std::string dotted = prefix + ".";
  for (const std::string& key : m_order)
  {
    // With the prefix "a", the key "a.b.c" becomes "b.c"; "ab" and "a" itself are not taken.
    if (key.compare(0, dotted.size(), dotted) == 0)
      node.setProperty(key.substr(dotted.size()), m_values.at(key));
  }
  return node;
}

Properties& Properties::operator<<(const Properties& other)
{
  for (const std::string& key : other.m_order)
    setProperty(key, other.getProperty(key));
  return *this;
}
}  // namespace coil
