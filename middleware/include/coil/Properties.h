// Ordered key/value texts with dotted keys, as profiles and configurations use them.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace coil
{
class Properties
{
public:
  Properties() = default;
  // A flat array of key and value texts, read up to the empty text that ends it.
  explicit Properties(const char* const spec[]);

  // The value of key, or the empty text when the key is not set.
  const std::string& getProperty(const std::string& key) const;
  const std::string& getProperty(const std::string& key, const std::string& def) const;
  // Sets key to value and gives the value it had before.
  std::string setProperty(const std::string& key, const std::string& value);
  bool hasKey(const std::string& key) const;
  bool removeProperty(const std::string& key);
  // Keys in the order they were first set.
  const std::vector<std::string>& propertyNames() const { return m_order; }
  size_t size() const { return m_order.size(); }

  // The entries below "prefix.", with the prefix taken off their keys.
  Properties getNode(const std::string& prefix) const;
  // Sets every entry of other, overriding what is here.
  Properties& operator<<(const Properties& other);

private:
  std::map<std::string, std::string> m_values;
  std::vector<std::string> m_order;
};
}  // namespace coil
