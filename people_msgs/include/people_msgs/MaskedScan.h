// The masked scan: a range scan with only the readings of object-sized
// clusters left, as the scan segmentation writes it and the people finder
// reads it.
#pragma once

namespace people_msgs
{
// Readings of every masked scan, steps 0 to 799.
constexpr int kMaskedScanSteps = 800;
// The step that looks straight ahead.
constexpr int kStraightAheadStep = 384;
// Steps in a full turn of the sensor.
constexpr int kStepsPerTurn = 1024;
// Clusters of one scan; readers keep no more.
constexpr int kClusterSlots = 100;
// What a step without a reading holds.
constexpr double kNoReading = 0.0;

// The angle of a step in radians, positive to the left of straight ahead.
double stepAngle(int step);
}  // namespace people_msgs
