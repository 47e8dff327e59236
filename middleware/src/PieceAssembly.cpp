/*
 * Rebuilds samples that arrive in pieces, holding at most one sample under way per link. take
 * answers each piece of a call in order. A whole sample goes straight to the hand-over. A partial
 * piece is appended to its link's buffer under the mutex, and the finished sample is handed over
 * outside the lock. A piece that does not continue the sample under way is reported lost. Partial
 * samples of other links, least recently touched first, are dropped to bound how many links and
 * bytes are held.
 */
#include "rtm/PieceAssembly.h"

#include <algorithm>

namespace RTC
{
// Far more links than write to one reader at a time.
const size_t PieceAssembly::kLinksUnderWay = 16;
// Together with giopMaxMsgSize, this bounds the bytes the other links' partial samples may hold to
// two of the largest messages.
const size_t PieceAssembly::kMessagesHeld = 2;

namespace
{
// A piece's bytes go into a buffer that starts this large, at most, and
// grows with what comes, not with what a writer says will come.
const CORBA::ULong kFirstBuffer = 1024 * 1024;
}  // namespace

// When the sequence owns its buffer, get_buffer(true) takes that buffer without a copy. Adopted
// then frees it once the last holder of the sample lets go.
CdrSample adoptReceivedBytes(RTCRemote::CdrData& data)
{
  struct Adopted
  {
    Adopted(CORBA::Octet* buffer, CORBA::ULong length) : bytes(buffer), view(buffer, length) {}
    ~Adopted() { RTCRemote::CdrData::freebuf(bytes); }
    CORBA::Octet* bytes;
    cdrMemoryStream view;
  };
  const CORBA::ULong length = data.length();
  if (!data.release() || length == 0)
  {
    // A caller's own buffer, lent in a call within this process.
    auto copy = std::make_shared<cdrMemoryStream>(length + 8);
    copy->put_octet_array(data.get_buffer(), static_cast<int>(length));
    return copy;
  }
  auto adopted = std::make_shared<Adopted>(data.get_buffer(true), length);
  return CdrSample(adopted, &adopted->view);
}

RTCRemote::PutResultList* PieceAssembly::take(const char* linkId,
                                              const RTCRemote::SamplePieceList& pieces,
                                              const SampleHandOver& handOver)
{
  const std::string link = linkId;
  // The cast lets adoptReceivedBytes take over a whole sample's buffer from the received piece.
  auto& received = const_cast<RTCRemote::SamplePieceList&>(pieces);
  RTCRemote::PutResultList_var results = new RTCRemote::PutResultList(pieces.length());
  results->length(pieces.length());
  for (CORBA::ULong i = 0; i < pieces.length(); ++i)
    results[i] = takePiece(link, received[i], handOver);
  return results._retn();
}

RTCRemote::PutResult PieceAssembly::takePiece(const std::string& link,
                                              RTCRemote::SamplePiece& piece,
                                              const SampleHandOver& handOver)
{
  // A piece is whole when it starts at offset 0 and carries all size bytes; for example, offset 0
  // with 3000 bytes of a size of 3000.
  const bool whole = piece.offset == 0 && piece.data.length() == piece.size;
  // An empty sample, or one larger than the largest message, is refused before anything is kept
  // for its link.
  if (piece.size == 0 || piece.size > omniORB::giopMaxMsgSize())
    return RTCRemote::PUT_REJECTED;
  CdrSample sample;
  bool fits = true;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (whole)
      // A newer sample: what was under way will not be finished.
      m_underWay.erase(link);
    else
      sample = addPiece(link, piece, fits);
  }
  if (whole)
    return handOver(adoptReceivedBytes(piece.data), link, piece.number);
  if (!fits)
    return RTCRemote::PUT_LOST;
  return sample ? handOver(sample, link, piece.number) : RTCRemote::PUT_OK;
}

CdrSample PieceAssembly::addPiece(const std::string& link, RTCRemote::SamplePiece& piece,
                                  bool& fits)
{
  auto underWay = m_underWay.find(link);
  if (piece.offset == 0)
  {
    // A newer sample, or the first: what was under way will not be finished.
    if (underWay != m_underWay.end())
      m_underWay.erase(underWay);
    // At most 1 MiB is reserved up front, plus 8. A piece claiming 900000 bytes starts with
    // 900008; one claiming 16 MiB starts with 1048584. The buffer then grows as bytes arrive.
    const auto buffer = std::min(piece.size, kFirstBuffer) + 8;
    underWay = m_underWay
                   .emplace(link, UnderWay{piece.number, piece.size,
                                           std::make_shared<cdrMemoryStream>(buffer), 0})
                   .first;
  }
  const size_t received = underWay == m_underWay.end() ? 0 : underWay->second.bytes->bufSize();
  // A piece fits only when it continues the same sample exactly where the received bytes end and
  // does not run past size. Otherwise the caller reports the piece lost.
  fits = underWay != m_underWay.end() && underWay->second.number == piece.number &&
         underWay->second.size == piece.size && piece.offset == received &&
         piece.data.length() <= piece.size - received;
  if (!fits)
    return nullptr;
  underWay->second.bytes->put_octet_array(piece.data.get_buffer(),
                                          static_cast<int>(piece.data.length()));
  // A rising count, not a clock, orders the links for forgetLeastRecent.
  underWay->second.touchedAt = ++m_touches;
  if (underWay->second.bytes->bufSize() < piece.size)
  {
    forgetLeastRecent(link);
    return nullptr;
  }
  CdrSample sample = std::move(underWay->second.bytes);
  m_underWay.erase(underWay);
  return sample;
}

void PieceAssembly::forget(const std::string& link)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  m_underWay.erase(link);
}

size_t PieceAssembly::bytesHeld() const
{
  size_t bytes = 0;
  for (const auto& underWay : m_underWay)
    bytes += underWay.second.bytes->bufSize();
  return bytes;
}

void PieceAssembly::forgetLeastRecent(const std::string& link)
{
  const size_t held = kMessagesHeld * omniORB::giopMaxMsgSize();
  // The current link is always kept. Others are dropped, least recently touched first, until at
  // most kLinksUnderWay remain and the others hold no more than kMessagesHeld largest messages.
  while (m_underWay.size() > 1 && (m_underWay.size() > kLinksUnderWay ||
                                   bytesHeld() - m_underWay.at(link).bytes->bufSize() > held))
  {
    auto oldest = m_underWay.end();
    for (auto other = m_underWay.begin(); other != m_underWay.end(); ++other)
    {
      if (other->first != link &&
          (oldest == m_underWay.end() || other->second.touchedAt < oldest->second.touchedAt))
        oldest = other;
    }
    m_underWay.erase(oldest);
  }
}
}  // namespace RTC
