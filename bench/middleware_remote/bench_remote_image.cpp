// One 640 x 480 x 3 CameraImage written through an out-port of this process
// to a component's in-port in another process over loopback, until the
// in-port has taken it, next to a bare omniORB call carrying the same octet
// sequence. The port should take at most 1.3 times as long as the bare call;
// the ratio is printed at the end.
// Then the writer's write() of that image while its reader's process is
// stopped (as Ctrl-Z stops it), which must not wait for the reader.
//
// The other processes are children forked before this one starts its
// broker: each hosts the component in a manager and the bare servant, and
// passes both object references back through a pipe.

#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ByteSink.hh>

#include <cstdio>
#include <iostream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "coil/Properties.h"
#include "remote/PortObjects.h"
#include "remote/RemoteConnection.h"
#include "rtm/DataFlowComponentBase.h"
#include "rtm/DataInPort.h"
#include "rtm/DataOutPort.h"
#include "rtm/Manager.h"
#include "rtm/idl/InterfaceDataTypesSkel.h"

namespace
{
const CORBA::UShort kWidth = 640;
const CORBA::UShort kHeight = 480;
const CORBA::ULong kFrameBytes = kWidth * kHeight * 3;

const char* const kPortBenchmark = "BM_ImageThroughRemotePort";
const char* const kBareBenchmark = "BM_BareOctetSequenceCall";
const double kTargetRatio = 1.3;

CORBA::Octet pixelAt(CORBA::ULong index)
{
  return static_cast<CORBA::Octet>(index * 7 % 251);
}

// --- The other process ---------------------------------------------------

// One key and its value a line.
// clang-format off
const char* const image_sink_spec[] = {
    "implementation_id", "ImageSink",
    "type_name", "ImageSink",
    "description", "Reads every image that arrives",
    "version", "1.0.0",
    "vendor", "Ostrivane",
    "category", "Benchmark",
    "activity_type", "PERIODIC",
    "kind", "DataFlowComponent",
    "max_instance", "1",
    "language", "C++",
    "lang_type", "compile",
    "",
};
// clang-format on

class ImageSink : public RTC::DataFlowComponentBase
{
public:
  explicit ImageSink(RTC::Manager* manager)
      : RTC::DataFlowComponentBase(manager),
        m_image(),
        m_imageIn("in", m_image, 64, false, false, 0, 0)
  {
  }
  RTC::ReturnCode_t onInitialize() override
  {
    addInPort("in", m_imageIn);
    return RTC::RTC_OK;
  }
  RTC::ReturnCode_t onExecute(RTC::UniqueId) override
  {
    while (m_imageIn.isNew())
      m_imageIn.read();
    return RTC::RTC_OK;
  }

private:
  RTC::CameraImage m_image;
  RTC::InPort<RTC::CameraImage> m_imageIn;
};

RTC::RTObject_impl* ImageSinkCreate(RTC::Manager* manager)
{
  return new ImageSink(manager);
}

void ImageSinkDelete(RTC::RTObject_impl* component)
{
  delete component;
}

class BareSink : public POA_BenchTransfer::ByteSink
{
public:
  void take(const BenchTransfer::Bytes&) override {}
};

// Hosts the image sink and the bare sink until SIGTERM; writes the two
// references, one a line, to referenceFd.
[[noreturn]] void hostSinks(int referenceFd)
{
  std::vector<std::string> args{"bench_sink", "-o", "exec_cxt.periodic.rate:1000"};
  std::vector<char*> argv;
  for (std::string& arg : args)
    argv.push_back(&arg[0]);
  RTC::Manager* manager = RTC::Manager::init(static_cast<int>(argv.size()), argv.data());
  coil::Properties profile(image_sink_spec);
  manager->registerFactory(profile, ImageSinkCreate, ImageSinkDelete);
  RTC::RTObject_impl* sink = manager->createComponent("ImageSink");
  if (sink == nullptr || sink->getExecutionContext().activate() != RTC::RTC_OK)
    _exit(1);
  RTCRemote::InPortControl_var port = RTC::inPortObject(*sink->getInPort("in"));

  PortableServer::Servant_var<BareSink> bare = new BareSink;
  PortableServer::ObjectId_var id = RTC::rootPoa()->activate_object(bare);
  CORBA::Object_var bareObject = RTC::rootPoa()->id_to_reference(id);

  CORBA::String_var portText = RTC::orb()->object_to_string(port);
  CORBA::String_var bareText = RTC::orb()->object_to_string(bareObject);
  const std::string references = std::string(portText.in()) + "\n" + bareText.in() + "\n";
  if (write(referenceFd, references.data(), references.size()) !=
      static_cast<ssize_t>(references.size()))
    _exit(1);
  close(referenceFd);
  manager->runManager(false);
  _exit(0);
}

// --- This process ----------------------------------------------------------

struct SinkProcess
{
  pid_t pid = -1;
  std::string portReference;
  std::string bareReference;
};

SinkProcess g_sinks;
SinkProcess g_stoppedSinks;

bool readReferences(int referenceFd, SinkProcess& sinks)
{
  FILE* pipe = fdopen(referenceFd, "r");
  char* line = nullptr;
  size_t capacity = 0;
  std::vector<std::string> lines;
  while (lines.size() < 2 && getline(&line, &capacity, pipe) > 0)
  {
    std::string text(line);
    if (!text.empty() && text.back() == '\n')
      text.pop_back();
    lines.push_back(text);
  }
  free(line);
  fclose(pipe);
  if (lines.size() != 2)
    return false;
  sinks.portReference = lines[0];
  sinks.bareReference = lines[1];
  return true;
}

// Forks a process hosting the sinks; false when it did not come up.
bool startSinks(SinkProcess& sinks)
{
  int references[2];
  if (pipe(references) != 0)
    return false;
  sinks.pid = fork();
  if (sinks.pid < 0)
    return false;
  if (sinks.pid == 0)
  {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    close(references[0]);
    hostSinks(references[1]);
  }
  close(references[1]);
  return readReferences(references[0], sinks);
}

void stopSinks(const SinkProcess& sinks)
{
  if (sinks.pid <= 0)
    return;
  kill(sinks.pid, SIGTERM);
  waitpid(sinks.pid, nullptr, 0);
}

RTC::CameraImage testImage()
{
  RTC::CameraImage image{};
  image.width = kWidth;
  image.height = kHeight;
  image.bpp = 24;
  image.pixels.length(kFrameBytes);
  for (CORBA::ULong p = 0; p < kFrameBytes; ++p)
    image.pixels[p] = pixelAt(p);
  return image;
}

// Connects out to the image sink of sinks.
std::shared_ptr<RTC::RemoteConnection> connectTo(RTC::OutPortBase& out, const SinkProcess& sinks)
{
  CORBA::Object_var object = RTC::orb()->string_to_object(sinks.portReference.c_str());
  RTCRemote::InPortControl_var reader = RTCRemote::InPortControl::_narrow(object);
  return RTC::RemoteConnection::create(out, reader, "ImageSink.in", reader->maxMessageBytes());
}

void BM_ImageThroughRemotePort(benchmark::State& state)
{
  RTC::CameraImage image = testImage();
  RTC::OutPort<RTC::CameraImage> out("out", image);
  const std::shared_ptr<RTC::RemoteConnection> link = connectTo(out, g_sinks);
  for (auto _ : state)
  {
    // The link's sender hands the image over; the write counts once it has.
    const unsigned long taken = link->delivered();
    if (!out.write())
    {
      state.SkipWithError("the link to the other process has ended");
      break;
    }
    while (link->delivered() == taken && link->failures() + link->timeouts() == 0)
      std::this_thread::yield();
    if (link->failures() + link->timeouts() != 0)
    {
      state.SkipWithError(
          ("the in-port of the other process did not take the image: " + link->describe()).c_str());
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFrameBytes);
}
BENCHMARK(BM_ImageThroughRemotePort)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_BareOctetSequenceCall(benchmark::State& state)
{
  BenchTransfer::Bytes bytes;
  bytes.length(kFrameBytes);
  for (CORBA::ULong p = 0; p < kFrameBytes; ++p)
    bytes[p] = pixelAt(p);
  CORBA::Object_var object = RTC::orb()->string_to_object(g_sinks.bareReference.c_str());
  BenchTransfer::ByteSink_var sink = BenchTransfer::ByteSink::_narrow(object);
  RTC::boundCalls(sink.in());
  try
  {
    for (auto _ : state)
      sink->take(bytes);
  }
  catch (const CORBA::Exception& e)
  {
    state.SkipWithError((std::string("the bare call failed: CORBA::") + e._name()).c_str());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFrameBytes);
}
BENCHMARK(BM_BareOctetSequenceCall)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_ImageWriteWithStoppedReader(benchmark::State& state)
{
  RTC::CameraImage image = testImage();
  RTC::OutPort<RTC::CameraImage> out("out", image);
  connectTo(out, g_stoppedSinks);
  kill(g_stoppedSinks.pid, SIGSTOP);
  for (auto _ : state)
    out.write();
  kill(g_stoppedSinks.pid, SIGCONT);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFrameBytes);
}
BENCHMARK(BM_ImageWriteWithStoppedReader)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The console report, then the ratio of the two times (the median when
// repeated).
class RatioReporter : public benchmark::ConsoleReporter
{
public:
  RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override
  {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
    {
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (!run.error_occurred && (run.run_type == Run::RT_Iteration || median))
        m_times[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
  }

  void printRatio() const
  {
    const auto port = m_times.find(kPortBenchmark);
    const auto bare = m_times.find(kBareBenchmark);
    if (port == m_times.end() || bare == m_times.end())
      return;
    const double ratio = port->second / bare->second;
    std::cout << "remote port / bare call: " << ratio << " (target: at most " << kTargetRatio << ")"
              << std::endl;
  }

private:
  std::map<std::string, double> m_times;
};
}  // namespace

int main(int argc, char** argv)
{
  // Before this process starts its broker: a fork takes none of its threads.
  const bool started = startSinks(g_sinks) && startSinks(g_stoppedSinks);
  if (started)
  {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio();
  }
  else
  {
    std::cerr << "bench_remote_image: the sink processes did not start" << std::endl;
  }
  stopSinks(g_sinks);
  stopSinks(g_stoppedSinks);
  return started ? 0 : 1;
}
