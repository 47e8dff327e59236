#include "people_msgs/MaskedScan.h"

namespace people_msgs
{
namespace
{
constexpr double kPi = 3.141592653589793;
}  // namespace

double stepAngle(int step)
{
  // A step is an exact fraction of a turn, so every rounding of the product
  // comes out alike wherever it is computed.
  return (step - kStraightAheadStep) * (2.0 * kPi / kStepsPerTurn);
}
}  // namespace people_msgs
