#!/usr/bin/env bash
# Starts the sample game headless from copies of its folder that the system
# gives in unusual forms, and ends each with SIGTERM, which must give exit
# status 0:
# - "Game.dat" is a named pipe: start-up reports the file instead of waiting
#   for a writer;
# - the game folder's name is not UTF-8 (the bytes e9 ff): the game starts
#   and writes its "Game.ini" there.
# A game whose user database is missing reports it, saying it shuts down,
# and ends by itself with status 0.
set -u
game=$1
sample=$2
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT

# Copies the game into the folder, runs it for a while in the background and
# ends it with SIGTERM; what it printed is left in $base/out.txt.
run() {
  local folder=$1
  mkdir -p "$folder"
  cp -r "$sample/." "$folder/"
  cp "$game" "$folder/Game"
  [ -z "${2:-}" ] || { rm "$folder/Data/BasicData/Game.dat"; mkfifo "$folder/Data/BasicData/Game.dat"; }
  (cd "$folder" && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy exec ./Game Test_Of_Main >"$base/out.txt" 2>&1) &
  local pid=$!
  sleep 3
  kill -0 "$pid" 2>/dev/null || { echo "the runtime ended before SIGTERM in $folder"; cat "$base/out.txt"; return 1; }
  kill -TERM "$pid"
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then kill -KILL "$pid"; echo "no exit after SIGTERM in $folder"; return 1; fi
  wait "$pid"; local status=$?
  [ "$status" -eq 0 ] || { echo "exit status $status in $folder"; return 1; }
}

run "$base/pipe" fifo || exit 1
grep -q "Game.dat" "$base/out.txt" || { echo "start-up did not report the pipe as Game.dat"; cat "$base/out.txt"; exit 1; }

odd="$base/"$'\xe9\xff'
run "$odd" || exit 1
grep -q "^Start=0" "$odd/Game.ini" || { echo "Game.ini was not written in the folder named e9 ff"; exit 1; }
grep -q "not found" "$base/out.txt" && { echo "the folder named e9 ff was not found"; cat "$base/out.txt"; exit 1; }
nodb="$base/nodb"
mkdir -p "$nodb"
cp -r "$sample/." "$nodb/"
cp "$game" "$nodb/Game"
rm "$nodb/Data/BasicData/DataBase.project"
(cd "$nodb" && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy exec ./Game >"$base/out.txt" 2>&1) &
pid=$!
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then kill -KILL "$pid"; echo "the game without its database kept running"; exit 1; fi
wait "$pid"; status=$?
[ "$status" -eq 0 ] || { echo "exit status $status without the database"; exit 1; }
grep -q "DataBase.project" "$base/out.txt" || { echo "the missing database was not reported"; cat "$base/out.txt"; exit 1; }
echo "3 passed, 0 failed"
