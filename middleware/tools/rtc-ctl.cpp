// rtc-ctl: lists, wires, drives and watches the components of running
// managers through the naming service.

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "ComponentLookup.h"
#include "DataTypeText.h"
#include "OutputFailure.h"
#include "PrintingPort.h"
#include "coil/stringutil.h"
#include "remote/CallFailure.h"
#include "rtm/Orb.h"
#include "rtm/ReturnCodeName.h"

namespace
{
const char* const kUsage =
    "usage: rtc-ctl [-n HOST:PORT] [-t MILLISECONDS] [-ORBoption value]... COMMAND ...\n"
    "  list                              components, states, ports and connections\n"
    "  connect WRITER.PORT READER.PORT   connect an out-port to an in-port\n"
    "  disconnect WRITER.PORT READER.PORT\n"
    "  activate|deactivate|reset COMPONENT\n"
    "  get COMPONENT [KEY]               configuration\n"
    "  set COMPONENT KEY VALUE           applied between cycles\n"
    "  print COMPONENT.PORT [COUNT]      one line per sample the out-port writes\n"
    "  inject COMPONENT.PORT VALUE       write one value into an in-port\n"
    "  shutdown COMPONENT                shut down the manager hosting COMPONENT\n"
    "  help, -h, --help                  print this\n"
    "The naming service is -n, else $RTC_NAMESERVER, else 127.0.0.1:2809.\n"
    "-t bounds each call: by default 3000 ms for list, 30000 ms for the others.\n"
    "print listens on the loopback interface; for a writer on another host give\n"
    "-ORBendPoint giop:tcp:ADDRESS: with this host's address.\n";

// The bound on print's calls to its writer once it watches, short enough
// that an interrupt ends print within about a second whatever the writer
// does.
const unsigned int kWatchingCallMs = 300;

// A failure with its one-line reason; exit status 1.
struct Failure
{
  std::string reason;
};

// A failure already told on standard error; exit status 1.
struct ToldFailure
{
};

// A command line that is not one; exit status 2.
struct UsageError
{
  std::string reason;
};

// One line on standard output; one that does not go out fails the command.
void printLine(const std::string& line)
{
  std::cout << line << "\n";
  const std::string lost = RTC::standardOutputFailure();
  if (!lost.empty())
    throw Failure{lost};
}

// "E is not answering (CORBA::TIMEOUT)": what list shows as "(not
// answering: ...)" for a component, or for a host's naming context.
std::string notAnswering(const std::string& what, const std::string& failure)
{
  return what + " is not answering (" + failure + ")";
}

// What call, a call to the host of component, gives. The naming service
// answered already: a call that fails here is that component not answering.
template <class Call>
auto askHostOf(const std::string& component, Call call) -> decltype(call())
{
  try
  {
    return call();
  }
  catch (const CORBA::SystemException& e)
  {
    throw Failure{notAnswering(component, RTC::failureText(e))};
  }
}

// "'4097x1365' is larger than the largest message (16777216 bytes)".
std::string largerThanAnyMessage(const std::string& text)
{
  return "'" + text + "' is larger than the largest message (" +
         std::to_string(omniORB::giopMaxMsgSize()) + " bytes)";
}

const char* stateName(RTC::LifeCycleState state)
{
  switch (state)
  {
    case RTC::CREATED_STATE: return "Created";
    case RTC::INACTIVE_STATE: return "Inactive";
    case RTC::ACTIVE_STATE: return "Active";
    case RTC::ERROR_STATE: return "Error";
    default: return "Unknown";
  }
}

class Control
{
public:
  explicit Control(const std::string& nameServer) : m_lookup(nameServer) {}

  RTCRemote::ComponentControl_ptr component(const std::string& name)
  {
    std::vector<RTC::NamingEntry> unanswering;
    RTCRemote::ComponentControl_var found = m_lookup.find(name, unanswering);
    if (CORBA::is_nil(found))
    {
      std::string reason = "no component " + name;
      for (const RTC::NamingEntry& context : unanswering)
        reason += "; " + notAnswering(context.path, context.failure);
      throw Failure{reason};
    }
    return found._retn();
  }

  // "COMPONENT.PORT", split at its first dot.
  static void splitPortPath(const std::string& path, std::string& component, std::string& port)
  {
    const size_t dot = path.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == path.size())
      throw Failure{"'" + path + "' is not COMPONENT.PORT"};
    component = path.substr(0, dot);
    port = path.substr(dot + 1);
  }

  // The component of a "COMPONENT.PORT" that splitPortPath took.
  static std::string ownerOf(const std::string& path) { return path.substr(0, path.find('.')); }

  RTCRemote::OutPortControl_ptr outPort(const std::string& path)
  {
    std::string name, port;
    splitPortPath(path, name, port);
    RTCRemote::ComponentControl_var owner = component(name);
    RTCRemote::OutPortControl_var found =
        askHostOf(name, [&] { return owner->outPort(port.c_str()); });
    if (CORBA::is_nil(found))
      throw Failure{name + " has no out-port " + port};
    RTC::boundCalls(found.in());
    return found._retn();
  }

  RTCRemote::InPortControl_ptr inPort(const std::string& path)
  {
    std::string name, port;
    splitPortPath(path, name, port);
    RTCRemote::ComponentControl_var owner = component(name);
    RTCRemote::InPortControl_var found =
        askHostOf(name, [&] { return owner->inPort(port.c_str()); });
    if (CORBA::is_nil(found))
      throw Failure{name + " has no in-port " + port};
    RTC::boundCalls(found.in());
    return found._retn();
  }

  void list()
  {
    for (RTC::NamingEntry& found : m_lookup.all())
    {
      if (!found.failure.empty())
      {
        printLine(found.path + "  (not answering: " + found.failure + ")");
        continue;
      }
      // Every answer first, so that a component that stops answering half
      // way shows as one line.
      CORBA::String_var type;
      RTC::LifeCycleState state;
      RTCRemote::PortProfileList_var ports;
      try
      {
        type = found.object->typeName();
        state = found.object->state();
        ports = found.object->ports();
      }
      catch (const CORBA::Exception& e)
      {
        printLine(found.path + "  (not answering: CORBA::" + e._name() + ")");
        continue;
      }
      printLine(found.path + "  " + type.in() + "  " + stateName(state));
      for (CORBA::ULong i = 0; i < ports->length(); ++i)
        listPort(ports[i]);
    }
  }

  void connect(const std::string& writer, const std::string& reader)
  {
    RTCRemote::OutPortControl_var out = outPort(writer);
    RTCRemote::InPortControl_var in = inPort(reader);
    CORBA::String_var id;
    CORBA::String_var why = askHostOf(ownerOf(writer), [&] { return out->connect(in, id.out()); });
    if (why.in()[0] != '\0')
      throw Failure{"cannot connect " + writer + " to " + reader + ": " + why.in()};
  }

  void disconnect(const std::string& writer, const std::string& reader)
  {
    RTCRemote::OutPortControl_var out = outPort(writer);
    if (!askHostOf(ownerOf(writer), [&] { return out->disconnect(reader.c_str()); }))
      throw Failure{writer + " is not connected to " + reader};
  }

  void changeState(const std::string& command, const std::string& name)
  {
    RTCRemote::ComponentControl_var target = component(name);
    const RTC::ReturnCode_t result = askHostOf(name, [&] {
      return command == "activate"     ? target->activate()
             : command == "deactivate" ? target->deactivate()
                                       : target->reset();
    });
    if (result != RTC::RTC_OK)
      throw Failure{
          command + " " + name + " gave " + RTC::returnCodeName(result) +
          (result == RTC::PRECONDITION_NOT_MET ? " (not in a state that allows it)" : "")};
  }

  void get(const std::string& name, const std::string& key)
  {
    RTCRemote::ComponentControl_var target = component(name);
    RTCRemote::ConfigEntryList_var entries =
        askHostOf(name, [&] { return target->configuration(); });
    bool found = false;
    for (CORBA::ULong i = 0; i < entries->length(); ++i)
    {
      if (key.empty())
        printLine(std::string(entries[i].key.in()) + ": " + entries[i].value.in());
      else if (key == entries[i].key.in())
      {
        printLine(entries[i].value.in());
        found = true;
      }
    }
    if (!key.empty() && !found)
      throw Failure{name + " has no configuration key " + key};
  }

  void set(const std::string& name, const std::string& key, const std::string& value)
  {
    RTCRemote::ComponentControl_var target = component(name);
    CORBA::String_var inForce;
    const RTCRemote::ConfigChange change = askHostOf(
        name, [&] { return target->setConfiguration(key.c_str(), value.c_str(), inForce.out()); });
    if (change == RTCRemote::CONFIG_NO_KEY)
      throw Failure{name + " has no configuration key " + key};
    if (change == RTCRemote::CONFIG_NOT_TAKEN)
      throw Failure{name + " " + key + " does not take '" + value + "'; its default '" +
                    inForce.in() + "' is in force"};
  }

  void inject(const std::string& path, const std::string& text)
  {
    RTCRemote::InPortControl_var in = inPort(path);
    CORBA::String_var type = askHostOf(ownerOf(path), [&] { return in->dataType(); });
    const RTC::DataTypeText* codec = RTC::findDataType(type.in());
    if (codec == nullptr)
      throw Failure{path + " carries " + type.in() + ", which rtc-ctl cannot write"};
    RTC::CdrSample sample;
    const RTC::Parsed parsed = codec->parse(text, sample);
    if (parsed == RTC::Parsed::kNoValue)
      throw Failure{"'" + text + "' is no " + codec->shortName + "; " + codec->shortName +
                    " is written as " + codec->syntax};
    if (parsed == RTC::Parsed::kTooLarge)
      throw Failure{largerThanAnyMessage(text)};
    RTCRemote::CdrData data(static_cast<CORBA::ULong>(sample->bufSize()),
                            static_cast<CORBA::ULong>(sample->bufSize()),
                            static_cast<CORBA::Octet*>(sample->bufPtr()), false);
    const RTCRemote::PutResult result = askHostOf(ownerOf(path), [&] {
      try
      {
        return in->put("", 0, data);
      }
      catch (const CORBA::MARSHAL& e)
      {
        // A value that fits alone, but not with the message's headers.
        if (e.minor() == omni::MARSHAL_MessageSizeExceedLimitOnClient)
          throw Failure{largerThanAnyMessage(text)};
        throw;
      }
    });
    if (result != RTCRemote::PUT_OK)
      throw Failure{path + " refused the value"};
  }

  void print(const std::string& path, long count)
  {
    RTCRemote::OutPortControl_var out = outPort(path);
    CORBA::String_var type = askHostOf(ownerOf(path), [&] { return out->dataType(); });
    const RTC::DataTypeText* codec = RTC::findDataType(type.in());
    if (codec == nullptr)
      throw Failure{path + " carries " + type.in() + ", which rtc-ctl cannot print"};
    PortableServer::Servant_var<RTC::PrintingPort> printer = new RTC::PrintingPort(*codec, count);
    RTCRemote::InPortControl_var self = printer->object();
    CORBA::String_var id;
    CORBA::String_var why = askHostOf(ownerOf(path), [&] { return out->connect(self, id.out()); });
    if (why.in()[0] != '\0')
    {
      printer->deactivate();
      throw Failure{"cannot watch " + path + ": " + why.in()};
    }
    // While print watches, no call to the writer may hold up an interrupt:
    // one that gets no answer in time finds the writer there all the same,
    // and a disconnect it misses is left to the writer, which drops a reader
    // that has been gone for 3 s at its next write.
    omniORB::setClientCallTimeout(out.in(), std::min(RTC::callTimeoutMs(), kWatchingCallMs));
    // A writer that is gone sends nothing more: print is a reader that gives
    // it up as an in-port does, unless it is ending already.
    RTC::PeerLoss loss;
    std::string gone;
    while (!printer->waitUntilDone(RTC::PeerLoss::kWriterQuestionInterval))
    {
      if (loss.writerGone(out.in(), gone) && !printer->endingEarly())
      {
        printer->deactivate();
        throw Failure{"the writer " + path + " " + RTC::goneFor(gone) +
                      "; samples printed: " + std::to_string(printer->printed()) +
                      (count != 0 ? " of " + std::to_string(count) : "")};
      }
    }
    // Having printed its count, print gives the writer the tool's time to
    // end the link: the writer first sends what it still holds for print.
    if (!printer->endingEarly())
      RTC::boundCalls(out.in());
    try
    {
      out->disconnect(id.in());
    }
    catch (const CORBA::Exception&)
    {
      // The writer is gone: nothing to end.
    }
    printer->deactivate();
    if (printer->outputLost())
      throw ToldFailure{};
  }

  void shutdown(const std::string& name)
  {
    RTCRemote::ComponentControl_var target = component(name);
    askHostOf(name, [&] { target->exitManager(); });
  }

private:
  static void listPort(const RTCRemote::PortProfile& port)
  {
    std::string line = std::string("  ") + (port.isInPort ? "in  " : "out ") + port.name.in() +
                       "  " + RTC::shortTypeName(port.dataType.in());
    if (port.rejected != 0)
      line += "  rejected " + std::to_string(port.rejected);
    if (port.dropped != 0)
      line += "  dropped " + std::to_string(port.dropped);
    if (port.failedWrites != 0)
      line += "  failed writes " + std::to_string(port.failedWrites);
    printLine(line);
    for (CORBA::ULong i = 0; i < port.connections.length(); ++i)
      printLine(std::string("      ") + port.connections[i].in());
  }

  RTC::ComponentLookup m_lookup;
};

// Each command with the least and the most words it takes, its own
// included.
struct CommandForm
{
  const char* name;
  size_t least;
  size_t most;
};
const CommandForm kCommands[] = {
    {"list", 1, 1},       {"connect", 3, 3}, {"disconnect", 3, 3}, {"activate", 2, 2},
    {"deactivate", 2, 2}, {"reset", 2, 2},   {"get", 2, 3},        {"set", 4, 4},
    {"inject", 3, 3},     {"print", 2, 3},   {"shutdown", 2, 2},
};

// print's COUNT, 0 when none is given.
long printCount(const std::vector<std::string>& args)
{
  long count = 0;
  if (args.size() == 3 && (!coil::stringTo(count, args[2].c_str()) || count <= 0))
    throw UsageError{"COUNT must be a positive number, got '" + args[2] + "'"};
  return count;
}

// Judged before anything is contacted, so that a command line that is not
// one is told apart from a naming service that is not there.
void checkCommandLine(const std::vector<std::string>& args)
{
  const std::string& command = args[0];
  const CommandForm* form =
      std::find_if(std::begin(kCommands), std::end(kCommands),
                   [&command](const CommandForm& f) { return command == f.name; });
  if (form == std::end(kCommands))
    throw UsageError{"unknown command " + command};
  if (args.size() < form->least || args.size() > form->most)
    throw UsageError{"wrong number of arguments for " + command};
  if (command == "print")
    printCount(args);
}

// A command line that checkCommandLine took.
void run(Control& control, const std::vector<std::string>& args)
{
  const std::string& command = args[0];
  if (command == "list")
    control.list();
  else if (command == "connect")
    control.connect(args[1], args[2]);
  else if (command == "disconnect")
    control.disconnect(args[1], args[2]);
  else if (command == "activate" || command == "deactivate" || command == "reset")
    control.changeState(command, args[1]);
  else if (command == "get")
    control.get(args[1], args.size() == 3 ? args[2] : "");
  else if (command == "set")
    control.set(args[1], args[2], args[3]);
  else if (command == "inject")
    control.inject(args[1], args[2]);
  else if (command == "print")
    control.print(args[1], printCount(args));
  else
    control.shutdown(args[1]);
}

// What an option of the tool takes; null for a word that is none.
const char* optionValue(const std::string& arg)
{
  if (arg == "-n")
    return "HOST:PORT";
  if (arg == "-t")
    return "MILLISECONDS";
  return arg.compare(0, 4, "-ORB") == 0 ? "a value" : nullptr;
}

// A listing should not wait long for a component that hangs; a state change
// may wait for a running cycle on a busy machine.
unsigned int defaultTimeoutMs(const std::string& command)
{
  return command == "list" ? 3000 : 30000;
}

// What is left on standard output goes out: status 0, else 1 with the
// reason.
int flushOutput()
{
  std::cout.flush();
  const std::string lost = RTC::standardOutputFailure();
  if (lost.empty())
    return 0;
  std::cerr << "rtc-ctl: " << lost << std::endl;
  return 1;
}

// Runs the command, its failure told on standard error; the exit status.
int runCommand(const std::string& nameServer, const std::vector<std::string>& args)
{
  try
  {
    checkCommandLine(args);
    const std::string refused = RTC::startBroker();
    if (!refused.empty())
      throw UsageError{refused};
    Control control(nameServer);
    run(control, args);
  }
  catch (const UsageError& error)
  {
    std::cerr << "rtc-ctl: " << error.reason << "\n" << kUsage;
    return 2;
  }
  catch (const ToldFailure&)
  {
    return 1;
  }
  catch (const Failure& failure)
  {
    std::cerr << "rtc-ctl: " << failure.reason << std::endl;
    return 1;
  }
  catch (const CORBA::Exception& e)
  {
    std::cerr << "rtc-ctl: the call failed with CORBA::" << e._name()
              << " (is the naming service at " << nameServer << " running?)" << std::endl;
    return 1;
  }
  catch (const std::exception& e)
  {
    std::cerr << "rtc-ctl: " << e.what() << std::endl;
    return 1;
  }
  return flushOutput();
}
}  // namespace

int main(int argc, char** argv)
{
  const char* fromEnvironment = std::getenv("RTC_NAMESERVER");
  std::string nameServer = fromEnvironment != nullptr ? fromEnvironment : "127.0.0.1:2809";
  unsigned int timeoutMs = 0;
  std::vector<std::string> args;
  std::vector<std::string> orbOptions;
  for (int i = 1; i < argc; ++i)
  {
    const std::string arg = argv[i];
    const char* wanted = args.empty() ? optionValue(arg) : nullptr;
    if (wanted == nullptr)
    {
      args.push_back(arg);
      continue;
    }
    if (i + 1 == argc)
    {
      std::cerr << "rtc-ctl: " << arg << " needs " << wanted << "\n" << kUsage;
      return 2;
    }
    const std::string value = argv[++i];
    if (arg == "-n")
      nameServer = value;
    else if (arg == "-t")
    {
      if (!coil::stringTo(timeoutMs, value.c_str()) || timeoutMs == 0)
      {
        std::cerr << "rtc-ctl: -t expects milliseconds, got '" << value << "'\n";
        return 2;
      }
    }
    else
    {
      orbOptions.push_back(arg);
      orbOptions.push_back(value);
    }
  }
  if (args.empty())
  {
    std::cerr << kUsage;
    return 2;
  }
  if (args[0] == "help" || args[0] == "-h" || args[0] == "--help")
  {
    std::cout << kUsage;
    return flushOutput();
  }
  RTC::setCallTimeoutMs(timeoutMs != 0 ? timeoutMs : defaultTimeoutMs(args[0]));
  RTC::setOrbOptions(orbOptions);
  const int status = runCommand(nameServer, args);
  // Last: a call still being served, such as a sample arriving for print,
  // finishes first.
  RTC::shutdownOrb(status);
  return status;
}
