// Range scans for the range-sensor stand-in: read from a recording, or made
// from a small scene of people standing in front of a wall.
#pragma once

#include <string>
#include <vector>

namespace peers
{
// A person seen from above as a circle.
struct Cylinder
{
  double angleDegrees;  // of its centre, positive to the left of straight ahead
  double distance;      // of its centre from the sensor, mm
  double radius;        // mm
};

struct ScanScene
{
  double wallDistance = 3000;  // a wall square to the forward axis, mm ahead
  double maxRange = 5600;      // farther echoes give no reading (0)
  std::vector<Cylinder> people;
};

// "wall=3000; max_range=5600; person=ANGLE,DISTANCE,RADIUS; person=..."; false
// with why for a text that is not such a scene.
bool parseScene(const std::string& text, ScanScene& scene, std::string& why);

// steps readings in millimetres, step i looking along people_msgs::stepAngle(i).
std::vector<double> renderScan(const ScanScene& scene, int steps);

// One scan a line, readings separated by commas or blanks; false with why for
// a file that cannot be read or holds something else.
bool readScanFile(const std::string& path, std::vector<std::vector<double>>& scans,
                  std::string& why);
}  // namespace peers
