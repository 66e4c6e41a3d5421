#!/usr/bin/env bash
# Installs what is missing, builds the runtime and runs every test headless:
# once in a plain build, once with AddressSanitizer and UndefinedBehaviorSanitizer,
# and the suites of the library's own threads with ThreadSanitizer.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
jobs=${JOBS:-$(nproc)}
"$top/scripts/build.sh" "$top/build-test" -DCMAKE_BUILD_TYPE=RelWithDebInfo
ctest --test-dir "$top/build-test" --output-on-failure -j "$jobs" --timeout 300
"$top/scripts/build.sh" "$top/build-asan" -DCMAKE_BUILD_TYPE=Debug -DRUNTIME_SANITIZE=ON -DRUNTIME_BUILD_BENCH=OFF
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$top/build-asan" --output-on-failure -j "$jobs" --timeout 600
threaded=(VrUseCLibOgg_TheoraThreads_test)
cmake -S "$top" -B "$top/build-tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRUNTIME_SANITIZE_THREAD=ON \
  -DRUNTIME_BUILD_BENCH=OFF
cmake --build "$top/build-tsan" --parallel "$jobs" --target "${threaded[@]}"
for suite in "${threaded[@]}"; do
  TSAN_OPTIONS=halt_on_error=1 "$top/build-tsan/tests/$suite"
done
