// Candidate people made of the face and upper-body detections of a cycle,
// and the five kinds of evidence that decide whether one is a person.
#pragma once

#include <array>

#include <opencv2/core.hpp>

#include "FusionInputs.h"
#include "ScanSegments.h"
#include "rtm/idl/ExtendedDataTypesSkel.h"

namespace fusion
{
struct HumanCandidate
{
  HumanCandidate();
  // Empties the candidate for a new cycle; the orientation of humanPose and
  // the rectangles' time stamps are left as they are.
  void reset();
  int evidence() const { return FB + FS + BS + FL + BL; }
  bool accepted() const { return evidence() >= 2; }

  RTC::PointCloud faceRect;  // both corners 0 when the candidate has no face
  double faceSkinRate = 0.0;
  RTC::PointCloud bodyRect;  // both corners 0 when the candidate has no body
  double bodySkinRate = 0.0;
  int FB = 0;                    // a face and an upper body were paired
  int FS = 0;                    // skin in the face
  int BS = 0;                    // skin in the body
  int FL = 0;                    // the face centre lies on a scan segment
  int BL = 0;                    // the body centre lies on a scan segment
  RTC::TimedPose3D humanPose{};  // where it was located, mm; 0 when nowhere
};

constexpr int kCandidateSlots = 5;
using CandidateTable = std::array<HumanCandidate, kCandidateSlots>;

// The mean of a rectangle's two corners.
cv::Point2d centreOf(const RTC::PointCloud& rectangle);

// How far apart a face and an upper body may lie to be one person, and the
// skin shares above which a face or a body counts as showing skin.
struct EvidenceLimits
{
  int pairWidth;
  int pairHeight;
  double faceSkinRate;
  double bodySkinRate;
};

// Makes a candidate of every face below faceCount, paired with the first
// body that fits it, then one of every remaining body with four non-zero
// corner coordinates; each detection taken is cleared in its slot. Stops when
// the table is full: the detections left over stay where they are. Gives the
// number of candidates made.
int makeCandidates(DetectionSlots& faces, int faceCount, DetectionSlots& bodies, int bodyCount,
                   const EvidenceLimits& limits, CandidateTable& candidates);

// The share of skin pixels (second byte not 255) among the pixels of the
// image that the rectangle covers, column 0 and row 0 excluded; 0 when it
// covers none.
double skinRate(const RTC::PointCloud& rectangle, const cv::Mat& skin);

// Skin evidence of the first count candidates: of the face and the body of a
// pair, of the face of a face alone, of the body of a body alone.
void rateSkin(CandidateTable& candidates, int count, const cv::Mat& skin,
              const EvidenceLimits& limits);

// Scan evidence: the face centre, then the body centre, placed on the scan
// segments; the body's position wins when both are found.
void locateCandidates(CandidateTable& candidates, int count, const SegmentTables& segments,
                      const RTC::RangeList& ranges);
}  // namespace fusion
