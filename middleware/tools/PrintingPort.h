// An in-port of the control tool: prints each sample it is sent, one line
// each, until the count is reached, the user interrupts, its standard output
// fails or its writer is found gone.
#pragma once

#include <rtm/idl/generated/Remote.hh>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "DataTypeText.h"
#include "rtm/LinkOrder.h"
#include "rtm/PieceAssembly.h"

namespace RTC
{
class PrintingPort : public POA_RTCRemote::InPortControl
{
public:
  // count 0: until interrupted. Made on the heap: the object adapter
  // holds a reference to it until deactivate() has finished.
  PrintingPort(const DataTypeText& type, long count);

  RTCRemote::InPortControl_ptr object();
  void deactivate();
  // True once count samples were printed, on SIGINT or SIGTERM, or once
  // standard output failed; false when none of these happened within limit.
  bool waitUntilDone(std::chrono::milliseconds limit);
  // True once SIGINT or SIGTERM came while waiting, or standard output
  // failed, which is told at once on standard error; from then on the
  // process ends within a second, cleanly or not, with status 1 for the
  // output.
  bool endingEarly() const;
  // True when standard output failed before any interrupt.
  bool outputLost() const;
  long printed();

  char* name() override;
  char* dataType() override;
  // A sample older than one printed from its link is left out.
  RTCRemote::PutResult put(const char* linkId, CORBA::ULongLong number,
                           const RTCRemote::CdrData& data) override;
  RTCRemote::PutResultList* putPieces(const char* linkId,
                                      const RTCRemote::SamplePieceList& pieces) override;
  CORBA::ULong maxMessageBytes() override;
  void attachWriter(RTCRemote::OutPortControl_ptr, const char*, const char*) override {}
  void detachWriter(const char*) override {}

private:
  // Prints a whole sample, numbered number on its link.
  RTCRemote::PutResult print(const CdrSample& sample, const std::string& linkId,
                             unsigned long long number);

  const DataTypeText& m_type;
  const long m_count;
  long m_printed = 0;
  LinkOrder m_linkOrder;
  PieceAssembly m_assembly;
  std::mutex m_mutex;
  std::condition_variable m_done;
  PortableServer::ObjectId_var m_id;
};
}  // namespace RTC
