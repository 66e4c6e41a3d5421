// A common event that loops 1000000 times over a variable addition and a
// branch, run through the compiled codes and through the user forms:
// commands executed per second on each path.
#include <benchmark/benchmark.h>

#include "engine/data/CommonEvent.h"
#include "engine/data/Database.h"
#include "engine/interpreter/InterpreterServices.h"
#include "engine/map/MapStateServices.h"
#include "engine/data/SystemRuntimeState.h"

namespace {

constexpr int32_t kPasses = 100000;
constexpr int32_t kCounter = 2000000, kSum = 2000001, kPassCount = 2000002;

EventCommand Command(std::vector<int32_t> arguments, int8_t indent) {
  EventCommand command;
  command.Arguments = std::move(arguments);
  command.Indent = indent;
  return command;
}

// 10 frames of loop 100000 times { sum += 3; if sum & 1 == 1 { counter += 1 } }:
// 1000000 passes of the addition and the branch, a frame's work kept below
// the step limit by the wait after each 100000.
std::vector<EventCommand> Program() {
  return {Command({179, 10}, 0),
          Command({179, kPassCount}, 1),
          Command({121, kSum, 3, 0, 1 << 8}, 2),
          Command({111, 1, kSum, 1, 6 | 0x10}, 2),
          Command({401, 1}, 2),
          Command({121, kCounter, 1, 0, 1 << 8}, 3),
          Command({499}, 2),
          Command({498}, 1),
          Command({180, 1}, 1),
          Command({498}, 0),
          Command({-1}, 0)};
}

void SetUpGame(bool compiled) {
  SystemDatabase = Database(DATABASE_SYSTEM);
  SystemDatabase.Types.resize(24);
  SystemDatabase.Types[14].Entries.resize(10);
  CommonEvents = MakeDefaultCommonEventList();
  CommonEvents[0].Commands = Program();
  VariableStoreInit(Variables);
  Variables.Sets[0][kPassCount - 2000000] = kPasses;
  SystemRuntime.Scene = 1;
  CurrentMap.MapNumber = 0;
  if (compiled) PrescanCommonEvents(Variables);
}

void RunLoop(benchmark::State& state, bool compiled, const char* counter) {
  SetUpGame(compiled);
  int64_t commands = 0;
  for (auto _ : state) {
    EventInterpreter interp;
    EventInterpreterStart(interp, -1, 0, &CommonEvents[0].Commands);
    while (interp.commands) {
      FrameStepCounter = 0;
      EventInterpreterRun(interp);
      commands += FrameStepCounter;
    }
  }
  state.counters[counter] = benchmark::Counter(static_cast<double>(commands), benchmark::Counter::kIsRate);
}

void CompiledPath(benchmark::State& state) { RunLoop(state, true, "compiled_commands_per_s"); }
void UserPath(benchmark::State& state) { RunLoop(state, false, "user_commands_per_s"); }

}  // namespace

BENCHMARK(CompiledPath)->Unit(benchmark::kMillisecond);
BENCHMARK(UserPath)->Unit(benchmark::kMillisecond);
