#!/usr/bin/env bash
# Plays the sample game headless from a copy of its folder: the first start
# finds "Game.ini" left with Start=1 (a failed start) and so runs in window
# mode with software rendering; the download cache is removed; the game
# runs at least 120 frames, is sent SIGTERM (or the signal given third,
# such as INT) and must end in order:
# exit status 0, "Game.ini" written with Start=0 and the crash guard's
# choices, the library log of the test play.
set -u
game=$1
sample=$2
signal=${3:-TERM}
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cp -r "$sample/." "$folder/"
cp "$game" "$folder/Game"
cd "$folder"
printf 'Start=1\r\nWindowModeFlag=0\r\nFrameSkip=2\r\n' > Game.ini
# A download cache left by an earlier run is removed at start; a link in it
# is removed without touching what it points to.
mkdir -p _NetDownloadData/part outside
echo kept > outside/kept.txt
echo stale > _NetDownloadData/part/file.bin
ln -s ../../outside _NetDownloadData/part/link
# With job control on, the game in the background keeps SIGINT as a
# terminal would give it (a plain background job ignores it).
set -m
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ./Game Test_Of_Main &
pid=$!
# The start-up (slow under a sanitizer on a loaded machine: up to a minute),
# then 120 frames at 60 frames per second.
for _ in $(seq 600); do
  kill -0 "$pid" 2>/dev/null || break
  grep -q "^Start=0" Game.ini 2>/dev/null && break
  sleep 0.1
done
sleep 2
kill -0 "$pid" 2>/dev/null || { echo "the runtime ended before SIG$signal"; exit 1; }
[ ! -e _NetDownloadData ] || { echo "the download cache was not removed at start"; exit 1; }
[ -f outside/kept.txt ] || { echo "removing the download cache reached outside it"; exit 1; }
# The start completed: the crash guard is cleared before the first frame.
grep -q "^Start=0" Game.ini || { echo "Game.ini still holds Start=1 while running"; exit 1; }
kill -"$signal" "$pid"
for _ in $(seq 150); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then kill -KILL "$pid"; echo "no exit after SIG$signal"; exit 1; fi
wait "$pid"; status=$?
[ "$status" -eq 0 ] || { echo "exit status $status"; exit 1; }
expect() { grep -q "^$1"$'\r'"\$" Game.ini || { echo "Game.ini lacks $1"; cat -A Game.ini; exit 1; }; }
expect "Start=0"
expect "SoftModeFlag=1"
expect "WindowModeFlag=1"
expect "FrameSkip=2"
# The test play's library log is UTF-16LE with its byte-order mark.
[ "$(head -c 2 Log.txt | od -An -tx1 | tr -d ' ')" = "fffe" ] || { echo "Log.txt is not UTF-16LE"; exit 1; }
echo "1 passed, 0 failed"
