// The Shift-JIS (code page 932) bytes of a UTF-8 text, by the C library's
// converter, so that expected console texts are not written by hand.
#pragma once

#include <iconv.h>

#include <stdexcept>
#include <string>

inline std::string shiftJis(const std::string& utf8)
{
  iconv_t converter = iconv_open("CP932", "UTF-8");
  if (converter == reinterpret_cast<iconv_t>(-1))
    throw std::runtime_error("no UTF-8 to CP932 converter");
  std::string in = utf8;
  std::string out(in.size() * 2, '\0');
  char* inNext = &in[0];
  size_t inLeft = in.size();
  char* outNext = &out[0];
  size_t outLeft = out.size();
  const size_t result = iconv(converter, &inNext, &inLeft, &outNext, &outLeft);
  iconv_close(converter);
  if (result == static_cast<size_t>(-1))
    throw std::runtime_error("cannot convert to CP932: " + utf8);
  out.resize(out.size() - outLeft);
  return out;
}
