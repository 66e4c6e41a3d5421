#!/usr/bin/env bash
# Plays the sample game under an X server of its own (Xvfb) on each back end
# and destroys its window from another client (xdotool), as a window manager
# or a tool may: the game takes it as a close and ends in order, exit status
# 0 and "Game.ini" written with Start=0.  Skipped (77) where Xvfb or xdotool
# is missing.
set -u
. "$(dirname "$0")/xvfb_game.sh"
xvfb_game_start "$1" "$2"
passed=0
failed=0
for backend in "" "Old_DirectX_Use=1" "SoftModeFlag=1"; do
  printf '%s\r\n' "$backend" > Game.ini
  SDL_AUDIODRIVER=dummy ./Game &
  pid=$!
  window=""
  xvfb_game_started "$pid" && window=$(xvfb_game_window "$pid" .)
  if [ -z "$window" ]; then
    echo "[${backend:-default}] no window shown"
    kill -KILL "$pid" 2>/dev/null
    failed=$((failed + 1))
    continue
  fi
  sleep 1
  xdotool windowclose "$window"
  xvfb_game_wait_exit "$pid"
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
