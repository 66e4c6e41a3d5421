#!/bin/sh
# Fails when a weak definition in the built library is also defined strong
# somewhere in it: the strong one wins at link time, so the weak body is dead
# code that may silently run in another program that links only part of the
# library.  Arguments: the nm program and the library archive.
set -eu
nm_tool=$1
library=$2
found=$("$nm_tool" --defined-only "$library" 2>/dev/null | awk '
  NF == 3 && ($2 == "W" || $2 == "V") { weak[$3] = 1 }
  NF == 3 && ($2 == "T" || $2 == "D" || $2 == "B" || $2 == "R") { strong[$3] = 1 }
  END { for (name in weak) if (name in strong) print name }' | sort)
if [ -n "$found" ]; then
  echo "weak definitions shadowed by strong ones in $library:"
  echo "$found" | while read -r name; do
    printf '  %s (%s)\n' "$name" "$(echo "$name" | c++filt)"
  done
  exit 1
fi
echo "no shadowed weak definition in $library"
