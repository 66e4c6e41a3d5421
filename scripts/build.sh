#!/usr/bin/env bash
# build.sh DIR [cmake options...]: configures and builds the runtime in DIR.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=$1; shift
cmake -S "$top" -B "$dir" -G Ninja "$@"
cmake --build "$dir" --parallel "${JOBS:-$(nproc)}"
