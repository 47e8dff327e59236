/*
 * Tracks since when every call to a peer has found it gone. Any call that reaches the peer clears
 * the mark, and the peer counts as lost once the mark is kPatience old.
 */
#include "CallFailure.h"

#include "rtm/FaultReport.h"

namespace RTC
{
const std::chrono::seconds PeerLoss::kPatience{3};
const std::chrono::seconds PeerLoss::kWriterQuestionInterval{1};

std::string failureText(const CORBA::Exception& e)
{
  return std::string("CORBA::") + e._name();
}

std::string goneFor(const std::string& why)
{
  return "has been gone for " + std::to_string(PeerLoss::kPatience.count()) + " s (" + why + ")";
}

void reportLostPeer(const Connection& link, const std::string& peer, const std::string& why)
{
  reportFault(link.writerName() + " -> " + link.readerName(),
              "the " + peer + " " + goneFor(why) + "; the link is dropped");
}

void PeerLoss::reached()
{
  m_missedSince.reset();
}

bool PeerLoss::missed(std::chrono::steady_clock::time_point now)
{
  // Only the first miss sets the time. For example, misses at 0 s and 2 s give false, and one at 3
  // s gives true.
  if (!m_missedSince)
    m_missedSince = now;
  return now - *m_missedSince >= kPatience;
}

bool PeerLoss::failed(const CORBA::Exception& e, std::chrono::steady_clock::time_point now)
{
  // No process listens where the peer was, or its object has ended; a
  // stopped process still accepts connections, so its calls time out.
  if (CORBA::TRANSIENT::_downcast(&e) != nullptr ||
      CORBA::OBJECT_NOT_EXIST::_downcast(&e) != nullptr)
    return missed(now);
  reached();
  return false;
}

bool PeerLoss::writerGone(CORBA::Object_ptr writer, std::string& why)
{
  try
  {
    // A writer that answers that its object exists clears the mark; an answer that it does not
    // exist counts as a miss.
    if (!writer->_non_existent())
    {
      reached();
      return false;
    }
    why = "the out-port no longer exists";
    return missed(std::chrono::steady_clock::now());
  }
  catch (const CORBA::Exception& e)
  {
    why = failureText(e);
    return failed(e, std::chrono::steady_clock::now());
  }
}
}  // namespace RTC
