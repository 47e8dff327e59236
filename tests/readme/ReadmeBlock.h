// The examples of README.md as a reader pastes them: the first indented code
// block after a heading.
#pragma once

#include <string>

namespace readme_test
{
// README.md's text.
std::string readme();
// The lines of the first code block (indented four spaces) after the line
// heading, less the indent; empty when there is none.
std::string blockAfter(const std::string& text, const std::string& heading);
// text with every from replaced by to.
std::string replaced(std::string text, const std::string& from, const std::string& to);
}  // namespace readme_test
