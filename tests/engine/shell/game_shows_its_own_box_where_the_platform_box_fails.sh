#!/usr/bin/env bash
# Starts the sample game after a start that did not complete ("Start=1") under
# an X server without core fonts (Xvfb with its built-in font path only), where
# SDL's own message box cannot draw its text: the game shows the box that
# explains the switch to software mode in a window of its own, with dark text
# on a light face; Enter answers it, and the game goes on in software mode and
# ends with status 0 when its window is closed.  Skipped (77) where Xvfb,
# xdotool or ImageMagick is missing.
set -u
. "$(dirname "$0")/xvfb_game.sh"
xvfb_game_start "$1" "$2" -fp built-ins
printf 'Start=1\r\n' > Game.ini
env -u LC_ALL -u LC_MESSAGES LANG=C SDL_AUDIODRIVER=dummy ./Game 2>stderr.txt &
pid=$!
box=$(xvfb_game_window "$pid" '^Starting up, initializing$')
if [ -z "$box" ]; then
  echo "no box shown by the game"
  cat stderr.txt
  kill -KILL "$pid" 2>/dev/null
  exit 1
fi
sleep 1
import -window "$box" box.png
# The shares of dark pixels (the text and the button's label) and of light
# ones (the box's face).
dark=$(convert box.png -colorspace gray -threshold 40% -negate -format '%[fx:mean]' info:)
light=$(convert box.png -colorspace gray -threshold 85% -format '%[fx:mean]' info:)
width=$(identify -format '%w' box.png)
echo "box $width px wide, dark share $dark, light share $light"
awk -v d="$dark" -v l="$light" -v w="$width" 'BEGIN { exit !(d > 0.005 && d < 0.3 && l > 0.6 && w > 400) }' || {
  echo "the box does not show its text on its face"
  kill -KILL "$pid"
  exit 1
}
xdotool windowfocus --sync "$box" key Return
window=""
xvfb_game_started "$pid" && window=$(xvfb_game_window "$pid" .)
if [ -z "$window" ] || [ "$window" = "$box" ] || ! grep -q "^SoftModeFlag=1" Game.ini; then
  echo "the game did not go on in software mode after the box"
  kill -KILL "$pid" 2>/dev/null
  exit 1
fi
xdotool windowclose "$window"
xvfb_game_wait_exit "$pid"
status=$?
echo "exit status $status"
[ "$status" -eq 0 ]
