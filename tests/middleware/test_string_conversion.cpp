// Configuration texts become values only when the whole text is one value of
// the target type; a rejected text leaves the variable as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "coil/stringutil.h"

namespace
{
// One row: a text, whether stringTo accepts it, and the value expected when it does.
template <class Value>
struct Conversion
{
  const char* text;
  bool accepted;
  Value value;  // what the variable holds afterwards
};

// Every text is converted into a variable holding sentinel first.
template <class Value>
void expectConversions(const std::vector<Conversion<Value>>& table, Value sentinel)
{
  for (const Conversion<Value>& row : table)
  {
    // Each row starts from the sentinel, so a rejected text that still writes to the variable
    // shows up.
    Value variable = sentinel;
    EXPECT_EQ(coil::stringTo(variable, row.text), row.accepted) << "text '" << row.text << "'";
    // On rejection the variable must still hold the sentinel, and the row's value is ignored.
    EXPECT_EQ(variable, row.accepted ? row.value : sentinel) << "text '" << row.text << "'";
  }
}

TEST(StringToInt, TakesWholeNumbersWithSurroundingBlanksOnly)
{
  // Blanks around the number, including tab, CR and LF, and one sign are allowed. Trailing
  // letters, an inner blank, hex, a fraction, empty or blank-only text and values past int's range
  // all fail; 2147483648 is one past the largest int.
  expectConversions<int>({{"42", true, 42},
                          {"  -7 ", true, -7},
                          {"\t+13\r\n", true, 13},
                          {"2147483647", true, 2147483647},
                          {"-2147483648", true, std::numeric_limits<int>::min()},
                          {"2147483648", false, 0},
                          {"-2147483649", false, 0},
                          {"99999999999999999999", false, 0},
                          {"12abc", false, 0},
                          {"12 3", false, 0},
                          {"0x10", false, 0},
                          {"3.5", false, 0},
                          {"", false, 0},
                          {"   ", false, 0},
                          {"-", false, 0}},
                         99);
}

TEST(StringToInt, NarrowAndUnsignedTypesCheckTheirOwnRange)
{
  // Each type checks its own range: 32768 is one past short's largest value.
  expectConversions<short>({{"32767", true, 32767}, {"32768", false, 0}, {"-32769", false, 0}}, 5);
  // An unsigned target rejects a minus sign, even for -1, rather than wrapping it around.
  expectConversions<unsigned short>(
      {{"65535", true, 65535}, {"65536", false, 0}, {" -1", false, 0}}, 5);
  // 18446744073709551615 is the largest 64-bit unsigned long, and one more is rejected.
  expectConversions<unsigned long>({{" 18446744073709551615 ", true, 18446744073709551615ul},
                                    {"18446744073709551616", false, 0},
                                    {"-1", false, 0}},
                                   5);
}

TEST(StringToBool, TakesOnlyZeroAndOne)
{
  // Only "0" and "1", with blanks around them, are accepted. With the sentinel true, every
  // rejected text must leave the variable true.
  expectConversions<bool>({{"1", true, true},
                           {" 0 ", true, false},
                           {"true", false, false},
                           {"false", false, false},
                           {"2", false, false},
                           {"01", false, false},
                           {"", false, false}},
                          true);
}

TEST(StringToDouble, TakesDecimalAndExponentForms)
{
  // A leading dot is accepted. 1e999 overflows double and is rejected rather than becoming
  // infinity, and a comma is not taken as a decimal point.
  expectConversions<double>({{"3.25", true, 3.25},
                             {" -2e3 ", true, -2000.0},
                             {".5", true, 0.5},
                             {"1e999", false, 0},
                             {"1.5x", false, 0},
                             {"1,5", false, 0},
                             {"", false, 0}},
                            7.0);
  // 1e39 fits a double but exceeds float's range, so it is rejected for float.
  expectConversions<float>({{"0.25", true, 0.25f}, {"1e39", false, 0}}, 7.0f);
}

// A threshold of NaN would make every comparison false without a word, so a
// configuration cannot set one; infinity stands for "no limit".
TEST(StringToDouble, RejectsNotANumberButTakesInfinity)
{
  // NaN is rejected whatever its case or sign.
  expectConversions<double>({{"nan", false, 0}, {" NaN ", false, 0}, {"-nan", false, 0}}, 7.0);
  expectConversions<float>({{"nan", false, 0}}, 7.0f);
  double value = 0;
  // An explicit infinity is accepted and keeps its sign.
  ASSERT_TRUE(coil::stringTo(value, "-inf"));
  EXPECT_TRUE(std::isinf(value) && value < 0);
  float single = 0;
  ASSERT_TRUE(coil::stringTo(single, " inf"));
  EXPECT_TRUE(std::isinf(single) && single > 0);
}

TEST(StringToText, KeepsTheTextAsItIs)
{
  // A string target takes the text whole, blanks included, and accepts the empty text.
  expectConversions<std::string>({{" two words ", true, " two words "}, {"", true, ""}}, "before");
}

TEST(StringTo, RejectsANullText)
{
  int number = 3;
  bool flag = true;
  double real = 1.5;
  std::string text = "kept";
  // A null text is rejected for every type, and each variable keeps its value.
  EXPECT_FALSE(coil::stringTo(number, nullptr));
  EXPECT_FALSE(coil::stringTo(flag, nullptr));
  EXPECT_FALSE(coil::stringTo(real, nullptr));
  EXPECT_FALSE(coil::stringTo(text, nullptr));
  EXPECT_EQ(number, 3);
  EXPECT_TRUE(flag);
  EXPECT_EQ(real, 1.5);
  EXPECT_EQ(text, "kept");
}

TEST(Split, TrimsEveryPieceAndKeepsEmptyOnes)
{
  using Pieces = std::vector<std::string>;
  // Each piece is trimmed, an empty piece between two separators is kept, and a trailing separator
  // adds an empty last piece. A text without a separator is one piece.
  EXPECT_EQ(coil::split(" a , b,,c ", ','), (Pieces{"a", "b", "", "c"}));
  EXPECT_EQ(coil::split("Relay0.out^Relay1.in", ','), (Pieces{"Relay0.out^Relay1.in"}));
  EXPECT_EQ(coil::split("a,", ','), (Pieces{"a", ""}));
  // Empty or blank-only text gives no pieces at all, not one empty piece.
  EXPECT_TRUE(coil::split("", ',').empty());
  EXPECT_TRUE(coil::split("  \t", ',').empty());
}
}  // namespace
