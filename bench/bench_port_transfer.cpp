// One 640 x 480 x 3 camera image written and read through an in-process
// connection, next to a plain copy of the same bytes.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "rtm/DataInPort.h"
#include "rtm/DataOutPort.h"
#include "rtm/idl/InterfaceDataTypesSkel.h"

namespace
{
const size_t kFrameBytes = 640 * 480 * 3;

void BM_PortWriteRead(benchmark::State& state)
{
  RTC::CameraImage sent{};
  sent.width = 640;
  sent.height = 480;
  sent.pixels.length(kFrameBytes);
  std::memset(sent.pixels.get_buffer(), 0x5a, kFrameBytes);
  RTC::CameraImage received{};
  RTC::OutPort<RTC::CameraImage> out("out", sent);
  RTC::InPort<RTC::CameraImage> in("in", received);
  // The connection is made before the loop, so only the write and the read are timed.
  out.connect(in);
  for (auto _ : state)
  {
    out.write();
    in.read();
    benchmark::DoNotOptimize(received.pixels.get_buffer());
  }
  // Counting one frame's bytes per iteration lets the throughput stand beside BM_Memcpy's.
  state.SetBytesProcessed(state.iterations() * kFrameBytes);
}
BENCHMARK(BM_PortWriteRead);

void BM_Memcpy(benchmark::State& state)
{
  std::vector<unsigned char> from(kFrameBytes, 0x5a), to(kFrameBytes);
  for (auto _ : state)
  {
    std::memcpy(to.data(), from.data(), kFrameBytes);
    benchmark::DoNotOptimize(to.data());
    // ClobberMemory makes the copy count as written to memory, so it cannot be dropped.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kFrameBytes);
}
BENCHMARK(BM_Memcpy);
}  // namespace

BENCHMARK_MAIN();
