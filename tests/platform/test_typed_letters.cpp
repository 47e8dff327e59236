// Letters in the case they were typed in: the toolkit's small letters paired
// with the X server's key presses and their modifier state.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <optional>
#include <vector>

#include "TypedLetters.h"

namespace
{
using platform::TypedLetters;

constexpr std::uint16_t kNone = 0;
constexpr std::uint16_t kShift = XCB_MOD_MASK_SHIFT;
constexpr std::uint16_t kCapsLock = XCB_MOD_MASK_LOCK;
constexpr std::uint16_t kControl = XCB_MOD_MASK_CONTROL;

TEST(TypedLetters, ShiftOrCapsLockButNotBothMakesACapital)
{
  EXPECT_FALSE(platform::typesCapital(kNone));
  EXPECT_TRUE(platform::typesCapital(kShift));
  EXPECT_TRUE(platform::typesCapital(kCapsLock));
  EXPECT_FALSE(platform::typesCapital(kShift | kCapsLock));
  EXPECT_FALSE(platform::typesCapital(kControl));
  EXPECT_TRUE(platform::typesCapital(kShift | kControl));
}

struct Press
{
  char letter;
  std::uint16_t state;
  int atMs;
};
struct Report
{
  int code;  // as the toolkit reports it
  int atMs;
  std::optional<int> typed;
};
struct PairingCase
{
  const char* name;
  std::vector<Press> presses;
  std::vector<Report> reports;  // in order, after every press
};

class Pairing : public ::testing::TestWithParam<PairingCase>
{
};

TEST_P(Pairing, GivesEachReportedKeyTheCaseOfItsPress)
{
  const auto start = TypedLetters::Clock::now();
  const auto at = [&](int ms) { return start + std::chrono::milliseconds(ms); };
  TypedLetters letters;
  for (const Press& press : GetParam().presses)
    letters.pressed(press.letter, press.state, at(press.atMs));
  for (const Report& report : GetParam().reports)
    EXPECT_EQ(letters.typed(report.code, at(report.atMs)), report.typed) << "code " << report.code;
}

INSTANTIATE_TEST_SUITE_P(
    TypedLetters, Pairing,
    ::testing::Values(
        PairingCase{
            "QWithShiftCapsLockBothOrNone",
            {{'q', kShift, 0}, {'q', kCapsLock, 0}, {'q', kShift | kCapsLock, 0}, {'q', kNone, 0}},
            {{'q', 0, 'Q'}, {'q', 0, 'Q'}, {'q', 0, 'q'}, {'q', 0, 'q'}}},
        // A toolkit that does report capitals uses up the press all the same.
        PairingCase{"ACapitalFromTheToolkitFollowsItsPress",
                    {{'q', kShift, 0}, {'q', kNone, 0}},
                    {{'Q', 0, 'Q'}, {'q', 0, 'q'}}},
        PairingCase{"OtherKeysPassUnchangedAndUseUpNoPress",
                    {{'q', kShift, 0}},
                    {{27, 0, 27}, {-1, 0, -1}, {'1', 0, '1'}, {'q', 0, 'Q'}}},
        PairingCase{"ALetterWithoutAPressOfItsKeyIsLeftToTheCaller",
                    {{'x', kShift, 0}},
                    {{'q', 0, std::nullopt}, {'x', 0, 'X'}, {'x', 0, std::nullopt}}},
        // The first a went by unreported; the second is the one that comes.
        PairingCase{"PressesTheToolkitPassedByAreDropped",
                    {{'a', kShift, 0}, {'q', kNone, 0}, {'a', kNone, 0}},
                    {{'q', 0, 'q'}, {'a', 0, 'a'}}},
        PairingCase{"APressNotReportedWithinASecondIsForgotten",
                    {{'q', kShift, 0}, {'q', kNone, 1500}},
                    {{'q', 1600, 'q'}, {'q', 1600, std::nullopt}}}),
    [](const ::testing::TestParamInfo<PairingCase>& paramInfo) { return paramInfo.param.name; });
}  // namespace
