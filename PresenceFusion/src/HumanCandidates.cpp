/*
 * Turns the face and upper-body detections of one cycle into candidate people and gathers their
 * evidence flags. makeCandidates fills the first entries of the table and moves the detections it
 * takes out of their slots. rateSkin then adds skin evidence from the skin image, and
 * locateCandidates adds scan evidence and a position. The last two work only on the count of
 * entries that makeCandidates returned. The table must be reset before makeCandidates, because a
 * face without a body keeps whatever bodyRect it held, and rateSkin reads an all-zero bodyRect as
 * "face alone".
 */
#include "HumanCandidates.h"

#include <algorithm>
#include <cmath>

#include "ScanGeometry.h"
#include "people_msgs/DetectionBatch.h"
#include "people_msgs/SkinMask.h"

namespace fusion
{
namespace
{
// Indexes the first kRectangleCorners points without checking the rectangle's length, and is true
// only when every x and y passes the test.
bool cornersAll(const RTC::PointCloud& rectangle, bool (*test)(double))
{
  for (CORBA::ULong i = 0; i < people_msgs::kRectangleCorners; ++i)
  {
    if (!test(rectangle.points[i].point.x) || !test(rectangle.points[i].point.y))
      return false;
  }
  return true;
}

bool isZero(double value)
{
  return value == 0.0;
}

bool isNonZero(double value)
{
  return value != 0.0;
}

// A zero coordinate in either centre means a missing detection, so such a pair never matches. For
// example, with limits 50 and 100, a face at (100,80) and a body at (120,150) pair: |100-120| = 20
// < 50 and 150-80 = 70 < 100.
bool belongTogether(const cv::Point2d& face, const cv::Point2d& body, const EvidenceLimits& limits)
{
  // Signed on purpose: a body centre above the face centre always passes.
  return face.x != 0.0 && face.y != 0.0 && body.x != 0.0 && body.y != 0.0 &&
         std::fabs(face.x - body.x) < limits.pairWidth && body.y - face.y < limits.pairHeight;
}

// The whole-number positions p with trunc(from) <= p < to and 0 < p < size,
// as [first, end); empty when the span misses the image or is not a number.
struct Span
{
  int first;
  int end;
};

// For example, from 0.5, to 3.2 and size 10 give first 1 and last 3, so Span{1,4} covers positions
// 1, 2 and 3.
Span countedSpan(double from, double to, int size)
{
  const double first = std::max(std::trunc(from), 1.0);
  const double last = std::min(std::ceil(to) - 1.0, size - 1.0);
  if (!(first <= last))
    return Span{0, 0};
  // The casts run only after both bounds are clamped to 1..size-1, so they cannot overflow int.
  return Span{static_cast<int>(first), static_cast<int>(last) + 1};
}
}  // namespace

HumanCandidate::HumanCandidate()
{
  makeEmptyDetection(faceRect);
  makeEmptyDetection(bodyRect);
  // reset gives both rectangles kRectangleCorners zeroed points, so cornersAll and rectangleOf can
  // index every corner.
  reset();
}

void HumanCandidate::reset()
{
  faceSkinRate = 0.0;
  bodySkinRate = 0.0;
  humanPose.tm.sec = 0;
  humanPose.tm.nsec = 0;
  humanPose.data.position.x = humanPose.data.position.y = humanPose.data.position.z = 0.0;
  for (RTC::PointCloud* rectangle : {&faceRect, &bodyRect})
  {
    // Sets the length again because a detection copied in earlier may have a different number of
    // points.
    rectangle->points.length(people_msgs::kRectangleCorners);
    for (CORBA::ULong i = 0; i < people_msgs::kRectangleCorners; ++i)
      rectangle->points[i].point.x = rectangle->points[i].point.y = 0.0;
  }
  FB = FS = BS = FL = BL = 0;
}

cv::Point2d centreOf(const RTC::PointCloud& rectangle)
{
  const people_msgs::Rectangle r = people_msgs::rectangleOf(rectangle);
  // For example, left 10, right 30, top 20 and bottom 60 give (20,40); an empty rectangle gives
  // (0,0), which the callers read as "none".
  return cv::Point2d((r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0);
}

int makeCandidates(DetectionSlots& faces, int faceCount, DetectionSlots& bodies, int bodyCount,
                   const EvidenceLimits& limits, CandidateTable& candidates)
{
  int n = 0;
  for (int i = 0; i < faceCount && n < kCandidateSlots; ++i)
  {
    // Every face takes a slot, whether or not a body pairs with it.
    HumanCandidate& candidate = candidates[n++];
    const cv::Point2d face = centreOf(faces[i]);
    candidate.faceRect = faces[i];
    for (int j = 0; j < bodyCount; ++j)
    {
      if (belongTogether(face, centreOf(bodies[j]), limits))
      {
        candidate.FB = 1;
        candidate.bodyRect = bodies[j];
        // Taking the body out of its slot keeps later faces and the body-alone loop below from
        // using it again.
        clearDetection(bodies[j]);
        break;
      }
    }
    clearDetection(faces[i]);
  }
  // Skips any body with a zero corner coordinate, including the ones just cleared by pairing.
  for (int k = 0; k < bodyCount && n < kCandidateSlots; ++k)
  {
    if (!cornersAll(bodies[k], isNonZero))
      continue;
    candidates[n++].bodyRect = bodies[k];
    clearDetection(bodies[k]);
  }
  return n;
}

double skinRate(const RTC::PointCloud& rectangle, const cv::Mat& skin)
{
  const people_msgs::Rectangle r = people_msgs::rectangleOf(rectangle);
  const Span rows = countedSpan(r.top, r.bottom, skin.rows);
  const Span columns = countedSpan(r.left, r.right, skin.cols);
  long total = 0;
  long skinPixels = 0;
  for (int y = rows.first; y < rows.end; ++y)
  {
    // Reads the image as three bytes a pixel and indexes rows and columns only inside the span
    // that countedSpan clamped to the image.
    const cv::Vec3b* row = skin.ptr<cv::Vec3b>(y);
    for (int x = columns.first; x < columns.end; ++x)
    {
      ++total;
      skinPixels += people_msgs::isSkin(row[x]);
    }
  }
  // For example, a 5 by 8 covered area with 10 skin pixels gives 10 / 40 = 0.25.
  return total == 0 ? 0.0 : static_cast<double>(skinPixels) / static_cast<double>(total);
}

void rateSkin(CandidateTable& candidates, int count, const cv::Mat& skin,
              const EvidenceLimits& limits)
{
  for (int k = 0; k < count; ++k)
  {
    HumanCandidate& candidate = candidates[k];
    // A candidate with an all-zero bodyRect and no pair holds only a face, so it gets only FS; a
    // body alone gets only BS. A flag that is not computed keeps the 0 from reset.
    const bool hasFace = candidate.FB == 1 || cornersAll(candidate.bodyRect, isZero);
    const bool hasBody = candidate.FB == 1 || !hasFace;
    if (hasFace)
    {
      candidate.faceSkinRate = skinRate(candidate.faceRect, skin);
      candidate.FS = candidate.faceSkinRate > limits.faceSkinRate ? 1 : 0;
    }
    if (hasBody)
    {
      candidate.bodySkinRate = skinRate(candidate.bodyRect, skin);
      candidate.BS = candidate.bodySkinRate > limits.bodySkinRate ? 1 : 0;
    }
  }
}

void locateCandidates(CandidateTable& candidates, int count, const SegmentTables& segments,
                      const RTC::RangeList& ranges)
{
  for (int k = 0; k < count; ++k)
  {
    HumanCandidate& candidate = candidates[k];
    const cv::Point2d face = centreOf(candidate.faceRect);
    const cv::Point2d body = centreOf(candidate.bodyRect);
    // A centre x of 0 means there is no rectangle, so that lookup is skipped and its flag stays 0.
    // humanPose keeps reset's zeros when neither lookup succeeds.
    candidate.FL =
        face.x != 0.0 && locateOnScan(face.x, face.y, segments, ranges, candidate.humanPose);
    candidate.BL =
        body.x != 0.0 && locateOnScan(body.x, body.y, segments, ranges, candidate.humanPose);
  }
}
}  // namespace fusion
