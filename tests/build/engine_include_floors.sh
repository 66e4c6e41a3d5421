#!/bin/sh
# Fails when a file of the engine includes a folder of a higher floor, or a
# media-library header that the engine may not see.  The floors, lowest
# first: base; data; interpreter, map and presentation (one floor); shell.
# The catalogue is a leaf: every floor may include it and it includes no
# other engine folder.  Of the library the engine sees the headers that say
# what callers may use: never an "_Internal.h", and of the Windows modules
# only the faces listed in WINDOWS_FACES below.
# Argument: the top folder of the source tree.
set -eu
top=$1
WINDOWS_FACES="VrWindow.h VrSystemWin.h VrSystemWin_Steps.h VrWinAPI.h VrInputWin.h VrFileWin.h VrFontWin.h VrSoundWin.h"
cd "$top"
found=$(find engine -name '*.h' -o -name '*.cpp' -o -name '*.h.in' | sort | while read -r file; do
  sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file" | while read -r inc; do
    echo "$file $inc"
  done
done | awk -v faces="$WINDOWS_FACES" -v windows="Source/Library/Main/Windows" '
  function floor(dir) {
    if (dir == "base") return 0
    if (dir == "data") return 1
    if (dir == "interpreter" || dir == "map" || dir == "presentation") return 2
    if (dir == "shell") return 3
    if (dir == "catalogue") return -1
    return -2
  }
  BEGIN { n = split(faces, list, " "); for (i = 1; i <= n; ++i) face[list[i]] = 1 }
  {
    file = $1; inc = $2
    split(file, fparts, "/"); from = fparts[2]
    if (inc ~ /^engine\//) {
      split(inc, iparts, "/"); to = iparts[2]
      if (to == from) next
      if (from == "catalogue") { print file " includes " inc " (the catalogue includes no other engine folder)"; next }
      if (floor(to) == -2) { print file " includes " inc " (no engine folder of that name)"; next }
      if (floor(to) > floor(from)) print file " includes " inc " (a higher floor)"
      next
    }
    name = inc; sub(/.*\//, "", name)
    if (name ~ /_Internal\.h$/ && inc !~ ("^engine/" from "/")) {
      if (inc ~ /^(Source|platform)\// || system("test -f Source/Library/Main/" inc " -o -f " windows "/" inc) == 0)
        { print file " includes " inc " (a library module'"'"'s internal header)"; next }
    }
    windowsHeader = (index(inc, windows "/") == 1) || (inc !~ /\// && system("test -f " windows "/" inc) == 0)
    if (windowsHeader && !(name in face)) print file " includes " inc " (a Windows module header that is not a face)"
  }')
if [ -n "$found" ]; then
  echo "engine includes that break the floors:"
  echo "$found" | sed 's/^/  /'
  exit 1
fi
echo "every engine include keeps to the floors"
