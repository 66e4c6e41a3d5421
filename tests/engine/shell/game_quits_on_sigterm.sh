#!/usr/bin/env bash
# Starts the runtime headless in an empty game folder, lets it run frames,
# sends SIGTERM and expects an orderly end: exit status 0 within the limit.
set -u
game=$1
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder"
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$game" Test_Of_Main &
pid=$!
sleep 2
kill -0 "$pid" 2>/dev/null || { echo "the runtime ended before SIGTERM"; exit 1; }
kill -TERM "$pid"
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then kill -KILL "$pid"; echo "no exit after SIGTERM"; exit 1; fi
wait "$pid"; status=$?
[ "$status" -eq 0 ] || { echo "exit status $status"; exit 1; }
# The test play's library log is UTF-16LE with its byte-order mark.
[ "$(head -c 2 Log.txt | od -An -tx1 | tr -d ' ')" = "fffe" ] || { echo "Log.txt is not UTF-16LE"; exit 1; }
echo "1 passed, 0 failed"
