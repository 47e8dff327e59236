// Puts the samples that a link sends in pieces back together, for every
// object that takes a link's samples. A piece that does not follow the one
// before it of its sample is dropped, and so is its sample; a sample
// declared larger than the largest message this process takes is refused on
// its first piece. What it holds grows with the bytes that came, and is
// bounded however many writers start samples and go away.
#pragma once

#include <rtm/idl/generated/Remote.hh>

#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "rtm/CdrSample.h"

namespace RTC
{
// Hands one whole sample, numbered number on link, to its reader and gives
// the result.
using SampleHandOver = std::function<RTCRemote::PutResult(
    const CdrSample& sample, const std::string& link, unsigned long long number)>;

class PieceAssembly
{
public:
  // Links with a sample under way at most, and the bytes they may hold
  // together beyond the sample being added to, in largest messages: the
  // least recently added to makes room.
  static const size_t kLinksUnderWay;
  static const size_t kMessagesHeld;

  // The answer to putPieces: takes each piece in turn, handing over each
  // sample it completes.
  RTCRemote::PutResultList* take(const char* linkId, const RTCRemote::SamplePieceList& pieces,
                                 const SampleHandOver& handOver);
  // Lets go of link's sample under way, once its writer ended the link.
  void forget(const std::string& link);

private:
  struct UnderWay
  {
    unsigned long long number;
    CORBA::ULong size;
    std::shared_ptr<cdrMemoryStream> bytes;
    unsigned long long touchedAt;
  };
  RTCRemote::PutResult takePiece(const std::string& link, RTCRemote::SamplePiece& piece,
                                 const SampleHandOver& handOver);
  // With m_mutex held: the whole sample once piece completes it, else null;
  // fits is false when the piece does not follow the one before it.
  CdrSample addPiece(const std::string& link, RTCRemote::SamplePiece& piece, bool& fits);
  // Makes room for link, which is kept.
  void forgetLeastRecent(const std::string& link);
  size_t bytesHeld() const;

  std::mutex m_mutex;
  std::map<std::string, UnderWay> m_underWay;
  unsigned long long m_touches = 0;
};

// The bytes of a received message as a sample, without copying them: the
// sample takes over the buffer that the broker unmarshalled them into.
// (The broker's argument is its own, for this call only.)
CdrSample adoptReceivedBytes(RTCRemote::CdrData& data);
}  // namespace RTC
