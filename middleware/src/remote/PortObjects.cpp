/*
 * Gives each in-port and out-port one broker object, which servantOf makes on first request and
 * stores in the port as its endpoint. The servant reaches the port only through PortHolder::with,
 * and the endpoint's destructor releases the holder, so calls that arrive after the port has gone
 * get a fallback value. In-port objects take samples either whole or in pieces and pass them to
 * the port, and they record or forget the links of remote writers. Out-port objects check the
 * reader's data type, then link straight to an in-port that lives in this process and use a
 * RemoteConnection otherwise; disconnect ends every matching link together.
 */
#include "PortObjects.h"

#include <algorithm>
#include <mutex>

#include "../LocalConnection.h"
#include "CallFailure.h"
#include "RemoteConnection.h"
#include "RemoteWriterLink.h"
#include "rtm/Orb.h"
#include "rtm/PieceAssembly.h"

namespace RTC
{
namespace
{
// Holds a port for its object; the port may go at any time, after which
// every call finds nothing.
template <class Port>
class PortHolder
{
public:
  explicit PortHolder(Port& port) : m_port(&port) {}
  // Takes the same mutex as with(), so release waits for any use that is running and the port can
  // go right after it returns.
  void release()
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_port = nullptr;
  }
  // Runs use(port) with the port kept alive, or gives fallback without it.
  template <class Use, class Result>
  Result with(Use use, Result fallback)
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_port != nullptr ? use(*m_port) : fallback;
  }

private:
  std::mutex m_mutex;
  Port* m_port;
};

class InPortServant : public POA_RTCRemote::InPortControl, public PortHolder<InPortBase>
{
public:
  using PortHolder<InPortBase>::PortHolder;

  char* name() override
  {
    return CORBA::string_dup(
        with([](InPortBase& p) { return p.fullName(); }, std::string()).c_str());
  }
  char* dataType() override
  {
    return CORBA::string_dup(
        with([](InPortBase& p) { return p.dataType(); }, std::string()).c_str());
  }
  RTCRemote::PutResult put(const char* linkId, CORBA::ULongLong number,
                           const RTCRemote::CdrData& data) override
  {
    return handOver(adoptReceivedBytes(const_cast<RTCRemote::CdrData&>(data)), linkId, number);
  }
  RTCRemote::PutResultList* putPieces(const char* linkId,
                                      const RTCRemote::SamplePieceList& pieces) override
  {
    // m_assembly gathers the pieces of each link's samples, and every sample it completes goes to
    // the port through handOver.
    return m_assembly.take(
        linkId, pieces,
        [this](const CdrSample& sample, const std::string& link, unsigned long long number) {
          return handOver(sample, link, number);
        });
  }
  // Reported to writers as the reader's message limit; connectRemotely passes this value on to
  // RemoteConnection::create.
  CORBA::ULong maxMessageBytes() override { return omniORB::giopMaxMsgSize(); }
  void attachWriter(RTCRemote::OutPortControl_ptr writer, const char* id,
                    const char* description) override
  {
    with(
        [&](InPortBase& p) {
          // Runs under the holder lock, so the port cannot go while the link is made; on a
          // released port nothing is created.
          RemoteWriterLink::create(p, writer, id, description);
          return true;
        },
        false);
  }
  void detachWriter(const char* id) override
  {
    // The writer's unfinished pieces are forgotten first, even when the port has already gone.
    m_assembly.forget(id);
    // The links are copied under the holder lock, and forget is then called with the lock
    // released.
    std::vector<std::shared_ptr<Connection>> links = with(
        [](InPortBase& p) { return p.connections(); }, std::vector<std::shared_ptr<Connection>>());
    for (const std::shared_ptr<Connection>& link : links)
    {
      auto remote = std::dynamic_pointer_cast<RemoteWriterLink>(link);
      // Only remote writer links with this id are forgotten; a local link with the same id is left
      // alone.
      if (remote && link->id() == id)
        remote->forget();
    }
  }

private:
  RTCRemote::PutResult handOver(const CdrSample& sample, const std::string& link,
                                unsigned long long number)
  {
    // A released port gives PUT_GONE, and any arrival besides Queued and Rejected gives PUT_LATE.
    return with(
        [&](InPortBase& p) {
          switch (p.pushFromLink(sample, link, number))
          {
            case InPortBase::Arrival::Queued: return RTCRemote::PUT_OK;
            case InPortBase::Arrival::Rejected: return RTCRemote::PUT_REJECTED;
            default: return RTCRemote::PUT_LATE;
          }
        },
        RTCRemote::PUT_GONE);
  }

  PieceAssembly m_assembly;
};

class OutPortServant : public POA_RTCRemote::OutPortControl, public PortHolder<OutPortBase>
{
public:
  using PortHolder<OutPortBase>::PortHolder;

  char* name() override
  {
    return CORBA::string_dup(
        with([](OutPortBase& p) { return p.fullName(); }, std::string()).c_str());
  }
  char* dataType() override
  {
    return CORBA::string_dup(
        with([](OutPortBase& p) { return p.dataType(); }, std::string()).c_str());
  }
  char* connect(RTCRemote::InPortControl_ptr reader, CORBA::String_out id) override
  {
    std::string linkId;
    const std::string why = connectTo(reader, linkId);
    // The id is set on failure as well, and is empty then.
    id = CORBA::string_dup(linkId.c_str());
    return CORBA::string_dup(why.c_str());
  }

  CORBA::Boolean disconnect(const char* readerOrId) override
  {
    std::vector<std::shared_ptr<Connection>> links = with(
        [](OutPortBase& p) { return p.connections(); }, std::vector<std::shared_ptr<Connection>>());
    // Keeps every link whose id or reader name equals the argument, so a single call can end
    // several links to the same reader.
    links.erase(std::remove_if(links.begin(), links.end(),
                               [readerOrId](const std::shared_ptr<Connection>& link) {
                                 return link->id() != readerOrId &&
                                        link->readerName() != readerOrId;
                               }),
                links.end());
    disconnectTogether(links);
    // True when at least one link matched.
    return !links.empty();
  }

private:
  // The empty text, with linkId set, on success; else the reason.
  std::string connectTo(RTCRemote::InPortControl_ptr reader, std::string& linkId)
  {
    if (CORBA::is_nil(reader))
      return "no in-port given";
    std::string readerName, readerType;
    size_t readerMessageBytes = 0;
    try
    {
      // Bounds the three queries that follow, so a reader that hangs cannot hold this call for
      // ever.
      boundCalls(reader);
      CORBA::String_var name = reader->name();
      CORBA::String_var type = reader->dataType();
      readerName = name.in();
      readerType = type.in();
      readerMessageBytes = reader->maxMessageBytes();
    }
    catch (const CORBA::Exception& e)
    {
      return "the in-port does not answer: " + failureText(e);
    }
    std::string why;
    // Inside the out-port's holder lock. The link is local when reference_to_servant finds an
    // InPortServant; the ServantBase_var keeps that servant referenced throughout connectLocally.
    const bool writerAlive = with(
        [&](OutPortBase& out) {
          if (readerType != out.dataType())
            why = "the data types differ: " + out.dataType() + " and " + readerType;
          else if (PortableServer::ServantBase_var servant = localServant(reader);
                   auto* local = dynamic_cast<InPortServant*>(servant.in()))
            linkId = connectLocally(out, *local, why);
          else
            linkId = connectRemotely(out, reader, readerName, readerMessageBytes);
          return true;
        },
        false);
    // why is empty on success, which connect returns as the empty text.
    return writerAlive ? why : "the out-port no longer exists";
  }

  // The object of reader when it lives in this process, kept while held.
  static PortableServer::ServantBase_var localServant(RTCRemote::InPortControl_ptr reader);

  // One process: the samples go straight into the reader's buffer.
  static std::string connectLocally(OutPortBase& out, InPortServant& reader, std::string& why)
  {
    std::string linkId;
    // Nested inside the out-port's holder lock: the writer's lock is taken first, then the
    // reader's.
    const bool readerAlive = reader.with(
        [&](InPortBase& in) {
          linkId = LocalConnection::create(out, in)->id();
          return true;
        },
        false);
    if (!readerAlive)
      why = "the in-port no longer exists";
    return linkId;
  }

  std::string connectRemotely(OutPortBase& out, RTCRemote::InPortControl_ptr reader,
                              const std::string& readerName, size_t readerMessageBytes)
  {
    auto link = RemoteConnection::create(out, reader, readerName, readerMessageBytes);
    RTCRemote::OutPortControl_var self = _this();
    try
    {
      // If the reader cannot be told, the link still stands and its id is returned.
      reader->attachWriter(self, link->id().c_str(), out.fullName().c_str());
    }
    catch (const CORBA::Exception&)
    {
      // The reader merely will not list the link.
    }
    return link->id();
  }
};

// Owns a port's object for the port; ending it deactivates the object.
template <class Servant>
class ServantEndpoint : public PortEndpoint
{
public:
  explicit ServantEndpoint(Servant* servant) : m_servant(servant)
  {
    m_id = rootPoa()->activate_object(servant);
  }
  ~ServantEndpoint() override
  {
    // Released before deactivation, so calls that arrive meanwhile get fallbacks and never reach
    // the port.
    m_servant->release();
    try
    {
      rootPoa()->deactivate_object(m_id);
    }
    catch (const CORBA::Exception&)
    {
      // Already gone with the broker.
    }
    // Gives up the reference that new gave the servant in servantOf.
    m_servant->_remove_ref();
  }
  Servant* servant() const { return m_servant; }

private:
  Servant* m_servant;
  PortableServer::ObjectId_var m_id;
};

// One mutex for every port, so two first requests for the same port create only one endpoint.
std::mutex g_endpointMutex;

template <class Servant, class Port>
Servant* servantOf(Port& port)
{
  std::lock_guard<std::mutex> lock(g_endpointMutex);
  // A port with no endpoint, or one of another kind, gets a new servant endpoint.
  auto* endpoint = dynamic_cast<ServantEndpoint<Servant>*>(port.endpoint());
  if (endpoint == nullptr)
  {
    endpoint = new ServantEndpoint<Servant>(new Servant(port));
    port.setEndpoint(std::unique_ptr<PortEndpoint>(endpoint));
  }
  return endpoint->servant();
}

PortableServer::ServantBase_var OutPortServant::localServant(RTCRemote::InPortControl_ptr reader)
{
  try
  {
    // Throws for a reference that this POA did not make; the catch then gives null, and the remote
    // path is taken.
    return rootPoa()->reference_to_servant(reader);
  }
  catch (const CORBA::Exception&)
  {
    // Not an object of this process.
  }
  return nullptr;
}
}  // namespace

RTCRemote::InPortControl_ptr inPortObject(InPortBase& port)
{
  // _this gives the caller a new reference of its own to release.
  return servantOf<InPortServant>(port)->_this();
}

RTCRemote::OutPortControl_ptr outPortObject(OutPortBase& port)
{
  return servantOf<OutPortServant>(port)->_this();
}
}  // namespace RTC
