#!/usr/bin/env bash
# Plays the sample game under an X server of its own (Xvfb) on each back end
# and destroys its window from another client (xdotool), as a window manager
# or a tool may: the game takes it as a close and ends in order, exit status
# 0 and "Game.ini" written with Start=0.  Skipped (77) where Xvfb or xdotool
# is missing.
set -u
game=$1
sample=$2
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "skipped: no Xvfb or xdotool"; exit 77; }
folder=$(mktemp -d)
server=""
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null
  rm -rf "$folder"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$folder/display" 2>/dev/null &
server=$!
for _ in $(seq 100); do [ -s "$folder/display" ] && break; sleep 0.1; done
[ -s "$folder/display" ] || { echo "skipped: Xvfb did not start"; exit 77; }
export DISPLAY=":$(cat "$folder/display")"
mkdir -p "$folder/game"
cp -r "$sample/." "$folder/game/"
cp "$game" "$folder/game/Game"
cd "$folder/game"
passed=0
failed=0
for backend in "" "Old_DirectX_Use=1" "SoftModeFlag=1"; do
  printf '%s\r\n' "$backend" > Game.ini
  SDL_AUDIODRIVER=dummy ./Game &
  pid=$!
  window=""
  for _ in $(seq 600); do
    kill -0 "$pid" 2>/dev/null || break
    grep -q "^Start=0" Game.ini 2>/dev/null && window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1)
    [ -n "$window" ] && break
    sleep 0.1
  done
  if [ -z "$window" ]; then
    echo "[${backend:-default}] no window shown"
    kill -KILL "$pid" 2>/dev/null
    failed=$((failed + 1))
    continue
  fi
  sleep 1
  xdotool windowclose "$window"
  for _ in $(seq 150); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid"
    echo "[${backend:-default}] no exit after the window was destroyed"
    failed=$((failed + 1))
    continue
  fi
  wait "$pid"
  status=$?
  if [ "$status" -ne 0 ] || ! grep -q "^Start=0" Game.ini; then
    echo "[${backend:-default}] exit status $status"
    failed=$((failed + 1))
  else
    passed=$((passed + 1))
  fi
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
