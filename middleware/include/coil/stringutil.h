// Text-to-value conversions for configuration keys: the whole text must parse,
// surrounding blanks allowed; anything else is rejected and the value left as it was.
#pragma once

#include <string>
#include <vector>

namespace coil
{
bool stringTo(std::string& val, const char* str);
bool stringTo(bool& val, const char* str);  // "0" or "1"
bool stringTo(short& val, const char* str);
bool stringTo(unsigned short& val, const char* str);
bool stringTo(int& val, const char* str);
bool stringTo(unsigned int& val, const char* str);
bool stringTo(long& val, const char* str);
bool stringTo(unsigned long& val, const char* str);
bool stringTo(long long& val, const char* str);
bool stringTo(float& val, const char* str);
bool stringTo(double& val, const char* str);

std::string trim(const std::string& text);
// Splits at every delimiter and trims the pieces; an empty text gives no piece.
std::vector<std::string> split(const std::string& text, char delimiter);
}  // namespace coil
