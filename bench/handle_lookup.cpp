// Handle validation and record lookup, the check every drawing, sound and
// file call makes before it touches a record.
#include <benchmark/benchmark.h>

#include <vector>

#include "Source/Library/Main/VrHandle.h"

namespace {

constexpr int kType = 1;
constexpr int kHandles = 4096;

void HandleLookup(benchmark::State& state) {
  ViRer::RegisterHandleType(kType, sizeof(ViRer::HandleHeader) + 64, 262144, nullptr, nullptr, nullptr, u"Graph");
  std::vector<int> handles;
  for (int i = 0; i < kHandles; ++i) handles.push_back(ViRer::AllocateHandle(kType, 0, -1));
  // Every eighth value names a deleted handle, so both outcomes are measured.
  for (int i = 0; i < kHandles; i += 8) ViRer::FreeHandle(handles[i]);
  long long lookups = 0;
  for (auto _ : state) {
    for (int handle : handles) benchmark::DoNotOptimize(ViRer::GetHandleRecordOfType(handle, kType));
    lookups += kHandles;
  }
  state.counters["lookups_per_second"] = benchmark::Counter(static_cast<double>(lookups), benchmark::Counter::kIsRate);
  ViRer::UnregisterHandleType(kType);
}
BENCHMARK(HandleLookup);

}  // namespace
