// A private temporary folder for files a test writes, removed afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace middleware_test
{
class ScratchDir
{
public:
  ScratchDir()
  {
    std::string pattern = (std::filesystem::temp_directory_path() / "mwtest-XXXXXX").string();
    if (mkdtemp(&pattern[0]) == nullptr)
      throw std::runtime_error("cannot make a temporary folder");
    m_path = pattern;
  }
  ~ScratchDir()
  {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return m_path; }
  // Writes content to the file name in this folder and gives its path.
  std::string write(const std::string& name, const std::string& content) const
  {
    const std::string file = m_path + "/" + name;
    std::ofstream(file) << content;
    return file;
  }

private:
  std::string m_path;
};
}  // namespace middleware_test
