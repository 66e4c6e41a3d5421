# Sourced by the tests that play the sample game under an X server of their
# own.  xvfb_game_start GAME SAMPLE [XVFB OPTIONS...] starts Xvfb (1024 x 768)
# with the options, exports DISPLAY and makes a game folder in a scratch
# folder ($folder/game) with the sample and the program; it exits 77 (skipped)
# where Xvfb, xdotool or ImageMagick's import is missing or the server does not
# start.  The scratch folder and the server go when the script ends.
xvfb_game_start() {
  local game=$1 sample=$2
  shift 2
  for tool in Xvfb xdotool import; do
    command -v "$tool" >/dev/null || { echo "skipped: no $tool"; exit 77; }
  done
  folder=$(mktemp -d)
  server=""
  trap xvfb_game_cleanup EXIT
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp "$@" 3>"$folder/display" 2>/dev/null &
  server=$!
  for _ in $(seq 100); do [ -s "$folder/display" ] && break; sleep 0.1; done
  [ -s "$folder/display" ] || { echo "skipped: Xvfb did not start"; exit 77; }
  export DISPLAY=":$(cat "$folder/display")" SDL_VIDEODRIVER=x11
  mkdir -p "$folder/game"
  cp -r "$sample/." "$folder/game/"
  cp "$game" "$folder/game/Game"
  cd "$folder/game" || exit 1
}

xvfb_game_cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null
  rm -rf "$folder"
}

# xvfb_game_window PID NAME_PATTERN: waits (60 s at most, while the game runs)
# for a shown window of the game whose name matches; prints its id.
xvfb_game_window() {
  local pid=$1 name=$2 window=""
  for _ in $(seq 600); do
    kill -0 "$pid" 2>/dev/null || break
    window=$(xdotool search --onlyvisible --pid "$pid" --name "$name" 2>/dev/null | head -1)
    [ -n "$window" ] && break
    sleep 0.1
  done
  echo "$window"
}

# xvfb_game_wait_exit PID: waits (15 s at most) for the game to end; its exit
# status, or 255 after it had to be killed.
xvfb_game_wait_exit() {
  local pid=$1
  for _ in $(seq 150); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid"
    wait "$pid" 2>/dev/null
    return 255
  fi
  wait "$pid"
}

# xvfb_game_started PID: waits (60 s at most, while the game runs) for the
# start to complete ("Start=0" written into "Game.ini"); 0 when it did.
xvfb_game_started() {
  local pid=$1
  for _ in $(seq 600); do
    kill -0 "$pid" 2>/dev/null || return 1
    grep -q "^Start=0" Game.ini 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}
