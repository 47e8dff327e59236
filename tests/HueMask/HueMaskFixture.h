// A HueMask in a stepped manager, fed and read through its real ports, with
// fake surroundings that keep its worker fast and observable.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ComponentHarness.h"
#include "FakeSurroundings.h"
#include "Frames.h"
#include "HueMask.h"

class HueMaskTest : public ::testing::Test
{
protected:
  HueMaskTest();

  void send(const RTC::CameraImage& frame);
  // Every mask published since the last call, oldest first.
  std::vector<RTC::CameraImage> takePublished();
  // Lets the worker finish two passes, so that one pass began after
  // everything the test did before.
  void settle();
  // Runs a few cycles, each with passes of the worker, and gives what was
  // published meanwhile.
  std::vector<RTC::CameraImage> publishedOverCycles();
  // A mask that the worker made from frame: earlier results are published
  // and dropped first.
  RTC::CameraImage maskOf(const RTC::CameraImage& frame);
  // Activates with these thresholds, the others at their defaults.
  void activateWith(const std::map<std::string, std::string>& thresholds);

  std::shared_ptr<testing_support::FakeSurroundings> surroundings =
      std::make_shared<testing_support::FakeSurroundings>();
  testing_support::ComponentHarness harness{HueMaskInit, "HueMask"};

private:
  RTC::CameraImage m_frame{};
  RTC::OutPort<RTC::CameraImage> m_camera{"camera", m_frame};
  RTC::CameraImage m_skin{};
  RTC::InPort<RTC::CameraImage> m_skinIn{"skin", m_skin, 64, false, false, 0, 0};
};
