// Camera frames and skin masks as they cross the ports.
#pragma once

#include <opencv2/core.hpp>

#include "rtm/idl/InterfaceDataTypesSkel.h"

// Pure colours, blue-green-red.
const cv::Vec3b kRed(0, 0, 255);
const cv::Vec3b kGreen(0, 255, 0);
const cv::Vec3b kWhite(255, 255, 255);
const cv::Vec3b kBlack(0, 0, 0);

cv::Mat uniformImage(const cv::Vec3b& colour, int width = 640, int height = 480);
RTC::CameraImage frameOf(const cv::Mat& image);
RTC::CameraImage uniformFrame(const cv::Vec3b& colour, int width = 640, int height = 480);
// The hue, saturation and value of colour on OpenCV's 8-bit scale.
cv::Vec3b hsvOf(const cv::Vec3b& colour);

// The pixels of a mask as an image; empty when the byte count disagrees
// with the header.
cv::Mat imageOf(const RTC::CameraImage& mask);
// A mask that is skin everywhere or nowhere.
cv::Mat uniformMask(bool skin, int width = 640, int height = 480);
// Pixels where the two images differ; all of them when the sizes differ.
int differingPixels(const cv::Mat& actual, const cv::Mat& expected);
