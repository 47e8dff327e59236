#include "RemoteConnection.h"

#include <algorithm>

#include "rtm/Orb.h"

namespace RTC
{
namespace
{
// As many as an in-port holds, so that a burst the reader would take is not
// cut short here; the byte bound keeps a stopped reader of large images
// from holding much memory.
const size_t kMaxWaitingSamples = 64;
const size_t kMaxWaitingBytes = 64 * 1024 * 1024;

// Of the largest message, what the request's own header may take.
size_t piecesCeiling(size_t messageBytes)
{
  return messageBytes - std::min<size_t>(messageBytes / 4, 64 * 1024);
}
}  // namespace

std::shared_ptr<RemoteConnection> RemoteConnection::create(OutPortBase& writer,
                                                           RTCRemote::InPortControl_ptr reader,
                                                           const std::string& readerName,
                                                           size_t readerMessageBytes)
{
  std::shared_ptr<RemoteConnection> link(
      new RemoteConnection(writer, reader, readerName, readerMessageBytes));
  writer.attach(link);
  return link;
}

RemoteConnection::RemoteConnection(OutPortBase& writer, RTCRemote::InPortControl_ptr reader,
                                   const std::string& readerName, size_t readerMessageBytes)
    : Connection(newId(), writer.fullName(), readerName),
      m_writer(&writer),
      m_reader(RTCRemote::InPortControl::_duplicate(reader)),
      m_outgoing(kMaxWaitingSamples, kMaxWaitingBytes, std::chrono::milliseconds(callTimeoutMs())),
      m_largestSample(std::min<size_t>(readerMessageBytes, omniORB::giopMaxMsgSize())),
      m_cutter(m_outgoing),
      m_budget(piecesCeiling(m_largestSample), std::chrono::milliseconds(callTimeoutMs())),
      m_sender([this] {
        send();
        finishEnd();
      })
{
  boundCalls(m_reader.in());
}

bool RemoteConnection::deliver(const CdrSample& sample)
{
  if (sample->bufSize() > m_largestSample)
  {
    // Never sent: the reader would refuse it. The link goes on.
    recordFailure("larger than the largest message (" + std::to_string(m_largestSample) +
                  " bytes)");
    return true;
  }
  return m_outgoing.push(sample);
}

void RemoteConnection::send()
{
  for (std::vector<SamplePiece> pieces = m_cutter.next(m_budget.bytes()); !pieces.empty();
       pieces = m_cutter.next(m_budget.bytes()))
  {
    if (put(pieces))
    {
      // May be the last to hold the link once the port has let go of it.
      std::shared_ptr<RemoteConnection> self = shared_from_this();
      const std::string why = lastFailure();
      if (end(false))
        reportLostPeer(*this, "reader", why);
      return;
    }
  }
}

bool RemoteConnection::put(const std::vector<SamplePiece>& pieces)
{
  RTCRemote::SamplePieceList list(static_cast<CORBA::ULong>(pieces.size()));
  list.length(static_cast<CORBA::ULong>(pieces.size()));
  size_t bytes = 0;
  for (CORBA::ULong i = 0; i < list.length(); ++i)
  {
    const SamplePiece& piece = pieces[i];
    list[i].number = piece.number;
    list[i].size = static_cast<CORBA::ULong>(piece.sample->bufSize());
    list[i].offset = static_cast<CORBA::ULong>(piece.offset);
    // Lends the marshalled bytes to the call instead of copying them.
    auto* begin = static_cast<CORBA::Octet*>(piece.sample->bufPtr()) + piece.offset;
    const auto length = static_cast<CORBA::ULong>(piece.length);
    list[i].data.replace(length, length, begin, false);
    bytes += piece.length;
  }
  m_end.boundCalls(m_reader.in());
  const auto start = std::chrono::steady_clock::now();
  try
  {
    RTCRemote::PutResultList_var results = m_reader->putPieces(id().c_str(), list);
    m_budget.carried(bytes, std::chrono::steady_clock::now() - start);
    return count(pieces, results.in());
  }
  catch (const CORBA::TIMEOUT& e)
  {
    m_loss.reached();
    m_budget.cut();
    if (e.completed() == CORBA::COMPLETED_NO)
    {
      // The reader took the bytes too slowly, or not at all.
      lose(pieces, "cut part way by the call time-out");
      return false;
    }
    // Sent whole and not answered: a reader that was only slow or stopped
    // takes it later. A sample that has more to come is lost all the same.
    for (const SamplePiece& piece : pieces)
    {
      if (piece.last())
        ++m_timeouts;
    }
    if (!pieces.back().last())
      lose({pieces.back()}, "the reader stopped answering part way");
    return waitForAnswer();
  }
  catch (const CORBA::Exception& e)
  {
    lose(pieces, failureText(e));
    return m_loss.failed(e, std::chrono::steady_clock::now());
  }
}

bool RemoteConnection::count(const std::vector<SamplePiece>& pieces,
                             const RTCRemote::PutResultList& results)
{
  bool gone = false;
  for (size_t i = 0; i < pieces.size(); ++i)
  {
    const SamplePiece& piece = pieces[i];
    const RTCRemote::PutResult result =
        i < results.length() ? results[static_cast<CORBA::ULong>(i)] : RTCRemote::PUT_REJECTED;
    if (result == RTCRemote::PUT_OK)
    {
      if (piece.last())
        ++m_delivered;
      m_loss.reached();
      continue;
    }
    // Only the last piece of a call can leave its sample unfinished.
    if (!piece.last())
      m_cutter.abandon();
    if (result == RTCRemote::PUT_LATE)
    {
      // A newer sample got there first.
      m_loss.reached();
    }
    else if (result == RTCRemote::PUT_REJECTED)
    {
      recordFailure("rejected by the reader");
      m_loss.reached();
    }
    else if (result == RTCRemote::PUT_LOST)
    {
      recordFailure("the reader missed a piece of it");
      m_loss.reached();
    }
    else
    {
      recordFailure("the in-port is gone");
      gone = m_loss.missed(std::chrono::steady_clock::now());
    }
  }
  return gone;
}

void RemoteConnection::lose(const std::vector<SamplePiece>& pieces, const std::string& why)
{
  for (size_t k = 0; k < pieces.size(); ++k)
    recordFailure(why);
  if (!pieces.back().last())
    m_cutter.abandon();
}

bool RemoteConnection::waitForAnswer()
{
  const RTCRemote::SamplePieceList none;
  while (m_outgoing.handingOut())
  {
    m_end.boundCalls(m_reader.in());
    try
    {
      RTCRemote::PutResultList_var results = m_reader->putPieces(id().c_str(), none);
      m_loss.reached();
      return false;
    }
    catch (const CORBA::Exception& e)
    {
      if (m_loss.failed(e, std::chrono::steady_clock::now()))
        return true;
      // A reader that refuses at once is asked again after a pause.
      if (CORBA::TIMEOUT::_downcast(&e) == nullptr &&
          m_outgoing.closesWithin(std::chrono::milliseconds(100)))
        return false;
    }
  }
  return false;
}

void RemoteConnection::recordFailure(const std::string& why)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  ++m_failures;
  m_lastFailure = why;
  if (m_writer != nullptr)
    m_writer->countFailedWrite();
}

unsigned long RemoteConnection::failures() const
{
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_failures;
}

std::string RemoteConnection::lastFailure() const
{
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_lastFailure;
}

bool RemoteConnection::end(bool orderly)
{
  std::chrono::steady_clock::time_point deadline;
  {
    // The port waits, if it is ending too, until it is let go of.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_writer == nullptr)
      return false;
    // Held from before the port lets go of it.
    deadline = m_end.start(shared_from_this(), orderly);
    m_writer->detach(this);
    m_writer = nullptr;
  }
  // An orderly end still delivers what was written before it, such as a
  // component's last word from onDeactivated, by the end's deadline.
  if (orderly)
    m_outgoing.closeAfter(deadline);
  else
    m_outgoing.close();
  return true;
}

void RemoteConnection::finishEnd()
{
  // May be the last to hold the link once the port has let go of it.
  std::shared_ptr<void> self =
      m_end.finish(m_reader.in(), [this] { m_reader->detachWriter(id().c_str()); });
}

void RemoteConnection::startDisconnect()
{
  end(true);
}

void RemoteConnection::disconnect()
{
  end(true);
  m_end.waitUntilOver();
}
}  // namespace RTC
