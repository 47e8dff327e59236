// What a failed call to another process says about its peer: a name for the
// failure, and whether the peer is gone or only slow.
#pragma once

#include <omniORB4/CORBA.h>

#include <chrono>
#include <optional>
#include <string>

#include "rtm/PortBase.h"

namespace RTC
{
// "CORBA::TRANSIENT" and the like.
std::string failureText(const CORBA::Exception& e);

// "has been gone for 3 s (why)": how a peer given up as gone is told.
std::string goneFor(const std::string& why);

// Tells, on the standard error, that link was dropped because its peer
// ("reader" or "writer") is gone, and the last failure.
void reportLostPeer(const Connection& link, const std::string& peer, const std::string& why);

// Tells a peer that is gone from one that is slow or stopped. A call that
// times out, or that the peer refuses, shows that the peer still exists;
// only calls that find neither its process nor its object count against it.
class PeerLoss
{
public:
  // How long every call must find the peer gone before it is given up.
  static const std::chrono::seconds kPatience;
  // How often a reader asks whether its writer still exists.
  static const std::chrono::seconds kWriterQuestionInterval;

  // Notes a call that reached the peer, whatever it answered.
  void reached();
  // Notes a call that found the peer gone; true once every call did for
  // kPatience.
  bool missed(std::chrono::steady_clock::time_point now);
  // Notes a call that failed with e; true as missed() is.
  bool failed(const CORBA::Exception& e, std::chrono::steady_clock::time_point now);
  // Asks a writer's out-port object whether it still exists and notes the
  // answer; true, with why, once it has been found gone for kPatience.
  bool writerGone(CORBA::Object_ptr writer, std::string& why);

private:
  std::optional<std::chrono::steady_clock::time_point> m_missedSince;
};
}  // namespace RTC
