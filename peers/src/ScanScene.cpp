/*
 * Parses scene texts and scan recordings, and casts rays through a scene to make range readings.
 * parseNumbers underlies both readers. renderScan casts one ray a step against the wall and
 * against each person's circle, keeping the nearest hit in millimetres.
 */
#include "ScanScene.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "coil/stringutil.h"
#include "people_msgs/MaskedScan.h"

namespace peers
{
namespace
{
const double kPi = 3.141592653589793;

bool parseNumbers(const std::string& text, std::vector<double>& numbers)
{
  std::string spaced = text;
  for (char& c : spaced)
  {
    if (c == ',')
      c = ' ';
  }
  std::istringstream in(spaced);
  std::string word;
  numbers.clear();
  while (in >> word)
  {
    double value;
    // A word that is not a number, or that reads as infinite or not a number, fails the whole
    // list; an empty text gives an empty list.
    if (!coil::stringTo(value, word.c_str()) || !std::isfinite(value))
      return false;
    numbers.push_back(value);
  }
  return true;
}

// Distance along the ray (dx, dy) from the sensor to the circle's near side,
// or a negative value when the ray misses it.
double hitCylinder(double dx, double dy, const Cylinder& person)
{
  const double a = person.angleDegrees * kPi / 180.0;
  // The centre sits at (-d sin a, d cos a), so y points straight ahead, and a positive angle, to
  // the left, gives a negative x.
  const double cx = -person.distance * std::sin(a);
  const double cy = person.distance * std::cos(a);
  const double along = cx * dx + cy * dy;
  // along is the centre's distance along the ray, and missBy2 is the squared gap between the ray
  // and the centre; a person at angle 0, 1000 mm away with radius 200, gives a hit at 800 straight
  // ahead.
  const double missBy2 = cx * cx + cy * cy - along * along;
  const double r2 = person.radius * person.radius;
  if (along <= 0 || missBy2 > r2)
    return -1;
  return along - std::sqrt(r2 - missBy2);
}
}  // namespace

bool parseScene(const std::string& text, ScanScene& scene, std::string& why)
{
  // The scene starts from its defaults, and a later wall or max_range replaces an earlier one.
  scene = ScanScene();
  for (const std::string& item : coil::split(text, ';'))
  {
    const size_t equals = item.find('=');
    const std::string key = coil::trim(item.substr(0, equals));
    std::vector<double> n;
    if (equals == std::string::npos || !parseNumbers(item.substr(equals + 1), n))
    {
      why = "'" + item + "' is not key=numbers";
      return false;
    }
    if (key == "wall" && n.size() == 1 && n[0] > 0)
      scene.wallDistance = n[0];
    else if (key == "max_range" && n.size() == 1 && n[0] > 0)
      scene.maxRange = n[0];
    else if (key == "person" && n.size() == 3 && n[1] > 0 && n[2] > 0)
      scene.people.push_back(Cylinder{n[0], n[1], n[2]});
    else
    {
      why = "'" + item + "' is not wall=MM, max_range=MM or person=ANGLE,MM,RADIUS";
      return false;
    }
  }
  return true;
}

std::vector<double> renderScan(const ScanScene& scene, int steps)
{
  std::vector<double> readings(steps > 0 ? steps : 0, 0.0);
  for (int i = 0; i < steps; ++i)
  {
    const double angle = people_msgs::stepAngle(i);
    const double dx = -std::sin(angle);
    const double dy = std::cos(angle);
    // Only rays that point forward meet the wall: with the wall at 3000, a ray 60 degrees off the
    // axis has dy 0.5 and meets it at 6000, beyond 5600, so its reading is 0.
    double nearest = dy > 1e-6 ? scene.wallDistance / dy : -1;
    for (const Cylinder& person : scene.people)
    {
      const double hit = hitCylinder(dx, dy, person);
      if (hit > 0 && (nearest < 0 || hit < nearest))
        nearest = hit;
    }
    // Readings are floored to whole millimetres.
    readings[i] = nearest > 0 && nearest <= scene.maxRange ? std::floor(nearest) : 0.0;
  }
  return readings;
}

bool readScanFile(const std::string& path, std::vector<std::vector<double>>& scans,
                  std::string& why)
{
  std::ifstream file(path);
  if (!file)
  {
    why = "cannot read scan file " + path;
    return false;
  }
  scans.clear();
  std::string line;
  for (int number = 1; std::getline(file, line); ++number)
  {
    // Blank lines and lines starting with # are skipped but still counted, so the line number in
    // an error matches the file.
    if (coil::trim(line).empty() || coil::trim(line)[0] == '#')
      continue;
    std::vector<double> readings;
    if (!parseNumbers(line, readings))
    {
      why = path + ":" + std::to_string(number) + ": not a list of readings";
      return false;
    }
    scans.push_back(readings);
  }
  if (scans.empty())
  {
    why = path + " holds no scan";
    return false;
  }
  return true;
}
}  // namespace peers
