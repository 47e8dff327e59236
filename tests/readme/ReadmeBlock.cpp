/*
 * Reads README.md from the source tree, extracts the indented code block under a given heading,
 * and replaces text in it.
 */
#include "ReadmeBlock.h"

#include <fstream>
#include <sstream>

namespace readme_test
{
std::string readme()
{
  std::ifstream file(PROJECT_SOURCE_DIR "/README.md");
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Skips to the exact heading line, then collects indented lines; a heading reached before any
// block ends the search with nothing.
std::string blockAfter(const std::string& text, const std::string& heading)
{
  const std::string indent = "    ";
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line) && line != heading)
  {
  }
  std::string block;
  while (std::getline(lines, line))
  {
    if (line.compare(0, indent.size(), indent) == 0)
      block += line.substr(indent.size()) + "\n";
    else if (!block.empty() || line.compare(0, 1, "#") == 0)
      break;
  }
  return block;
}

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
  // Searching resumes after the inserted text, so a to that contains from is not replaced again.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}
}  // namespace readme_test
