#!/usr/bin/env bash
# Installs what is missing, builds the runtime and plays the bundled sample game.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh"
"$top/scripts/build.sh" "$top/build" -DCMAKE_BUILD_TYPE=Release -DRUNTIME_BUILD_TESTS=OFF -DRUNTIME_BUILD_BENCH=OFF
install -m 755 "$top/build/Game" "$top/sample/Game"
cd "$top/sample"
exec ./Game "$@"
