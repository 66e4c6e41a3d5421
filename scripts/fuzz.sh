#!/usr/bin/env bash
# Coverage-guided fuzzing: builds every fuzz target (tests/fuzz/*_fuzz.cpp)
# with clang's libFuzzer and AddressSanitizer and runs each for the given
# number of seconds.  What a fuzzer finds (a crash, a leak, an input that
# allocates too much or runs too long) is written as a file into
# tests/fuzz/corpus/<target>/, which the test suite replays
# (FuzzRegression_test), so a fault found once stays found.  The inputs the
# fuzzers grow stay in the build folder.  CI does not run this script.
#
#   scripts/fuzz.sh SECONDS [TARGET...]    (targets by name, e.g. TgaDecode)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:?usage: scripts/fuzz.sh SECONDS [TARGET...]}
shift
build="$top/build-fuzz"
findings="$top/tests/fuzz/corpus"

# The fuzzing toolchain: clang and its sanitizer and libFuzzer run-time.
# These are this script's own packages, not the build's.
fuzz_packages=(clang libclang-rt-dev llvm)
missing=()
for p in "${fuzz_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
"$top/scripts/deps.sh"

if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for src in "$top"/tests/fuzz/*_fuzz.cpp; do
    name=$(basename "$src" .cpp)
    targets+=("${name%_fuzz}")
  done
fi

# The build's own tools run under the sanitizer while it builds.
export ASAN_OPTIONS=detect_leaks=0
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" \
  -DCMAKE_C_FLAGS="-fsanitize=address,fuzzer-no-link -fno-omit-frame-pointer" \
  -DCMAKE_CXX_FLAGS="-fsanitize=address,fuzzer-no-link -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address" \
  -DRUNTIME_FUZZ=ON -DRUNTIME_BUILD_BENCH=OFF
jobs=${FUZZ_BUILD_JOBS:-$(( $(nproc) / 2 > 0 ? $(nproc) / 2 : 1 ))}
cmake --build "$build" --parallel "$jobs" --target sample_game $(printf 'fuzzer_%s ' "${targets[@]}")

# An image decoder's corpus starts with a few small files that
# ImageMagick writes (when it is there), so the fuzzer begins inside the
# format rather than at its magic bytes.
seed_images() {
  local target=$1 folder=$2
  command -v convert >/dev/null || return 0
  compgen -G "$folder/seed0.*" >/dev/null && return 0
  local formats=()
  case $target in
    BmpDecode) formats=("bmp3:-type Palette" "bmp3:-type Palette -compress RLE" "bmp:-type TrueColor" "bmp:-define bmp:subtype=RGB565") ;;
    TgaDecode) formats=("tga:-type TrueColor" "tga:-compress RLE" "tga:-colors 8 -type Palette") ;;
    JpegDecode) formats=("jpg:-quality 80" "jpg:-interlace Plane") ;;
    TiffDecode) formats=("tif:-compress None" "tif:-compress LZW -alpha set") ;;
    DdsDecode) formats=("dds:-define dds:compression=dxt1" "dds:-define dds:compression=none") ;;
    ImageDecode) formats=("png:-type TrueColorAlpha" "png:-colors 8 -type Palette" "png:-interlace PNG") ;;
    *) return 0 ;;
  esac
  local i=0
  for f in "${formats[@]}"; do
    # shellcheck disable=SC2086
    convert -seed 3 -size 12x9 plasma:fractal ${f#*:} "${f%%:*}:$folder/seed$i.${f%%:*}" 2>/dev/null || true
    i=$((i + 1))
  done
}

# A game-data reader's corpus starts with the sample game's compiled files
# (the build compiles them into sample/Data), so the fuzzer begins inside the
# format rather than at its header.  The database reader's input is a u32
# length, the ".project" file of that length, then the ".dat" file.
u32le() {
  local n=$1 i
  for i in 0 8 16 24; do printf "\\$(printf %03o $(((n >> i) & 255)))"; done
}
seed_game_data() {
  local target=$1 folder=$2 data="$build/sample/Data"
  [ -f "$data/BasicData/Game.dat" ] || return 0
  compgen -G "$folder/sample-*" >/dev/null && return 0
  local basic="$data/BasicData" db file
  case $target in
    LoadGameSettings) cp "$basic/Game.dat" "$folder/sample-Game.dat" ;;
    LoadCommonEvents) cp "$basic/CommonEvent.dat" "$folder/sample-CommonEvent.dat" ;;
    LoadTileSets) cp "$basic/TileSetData.dat" "$folder/sample-TileSetData.dat" ;;
    LoadMap)
      for file in "$data"/MapData/*.mps; do cp "$file" "$folder/sample-$(basename "$file")"; done ;;
    LoadDatabaseFiles)
      for db in DataBase CDataBase SysDataBase; do
        { u32le "$(stat -c %s "$basic/$db.project")"; cat "$basic/$db.project" "$basic/$db.dat"; } \
          >"$folder/sample-$db"
      done ;;
    *) return 0 ;;
  esac
}

# A sound, movie or text reader's corpus starts with a few small files that
# sox and ffmpeg write (when they are there), and the CSV and URL readers'
# with a few texts, so the fuzzer begins inside the format.
seed_media() {
  local target=$1 folder=$2
  compgen -G "$folder/seed*" >/dev/null && return 0
  local tone="-f lavfi -i sine=frequency=440:duration=0.2"
  local movie="-f lavfi -i testsrc=size=16x16:rate=4:duration=0.5 -f lavfi -i sine=duration=0.5"
  case $target in
    WaveSetup)
      sox -n -r 8000 -c 1 -b 16 "$folder/seed0.wav" synth 0.1 sine 440 2>/dev/null || true
      sox -n -r 8000 -c 2 -b 8 "$folder/seed1.wav" synth 0.1 sine 440 2>/dev/null || true ;;
    AcmWaveSetup)
      sox -n -r 8000 -c 1 -e ima-adpcm "$folder/seed0.wav" synth 0.1 sine 440 2>/dev/null || true
      sox -n -r 8000 -c 1 -e ms-adpcm "$folder/seed1.wav" synth 0.1 sine 440 2>/dev/null || true ;;
    AcmMp3Setup | DShowMp3Setup)
      sox -n -r 8000 -c 1 -C 32 "$folder/seed0.mp3" synth 0.2 sine 440 2>/dev/null || true ;;
    VorbisSetup) ffmpeg -v quiet -y $tone -c:a libvorbis -ar 8000 "$folder/seed0.ogg" </dev/null || true ;;
    OpusSetup) ffmpeg -v quiet -y $tone -c:a libopus -ar 48000 "$folder/seed0.opus" </dev/null || true ;;
    MfSetup) ffmpeg -v quiet -y $tone -c:a aac -ar 8000 "$folder/seed0.m4a" </dev/null || true ;;
    MovieReader | DShowMovie)
      ffmpeg -v quiet -y $movie -c:v mpeg4 -c:a aac -shortest "$folder/seed0.mp4" </dev/null || true
      ffmpeg -v quiet -y $movie -c:v mjpeg -c:a pcm_s16le -shortest "$folder/seed1.avi" </dev/null || true ;;
    DatabaseCsv)
      printf 'name,value,text,count\r\nhero,100,"a, ""quoted"" text",3\r\nslime,-5,,\r\n' >"$folder/seed0.csv"
      printf '\357\273\277name,value\n"multi\nline",1\n' >"$folder/seed1.csv" ;;
    NetUrl)
      printf 'http://user:pw@Example.COM:8080/a/b.png?x=1#frag' >"$folder/seed0.txt"
      printf 'https://[::1]:443/' >"$folder/seed1.txt" ;;
    *) return 0 ;;
  esac
}

# Leaks count as findings while fuzzing; a single input may take 10 s and
# 256 MiB (the inputs are a few KiB: a decoder that asks for more is wrong).
export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
status=0
for target in "${targets[@]}"; do
  grown="$build/fuzz-corpus/$target"
  mkdir -p "$grown" "$findings/$target"
  seed_images "$target" "$grown"
  seed_game_data "$target" "$grown"
  seed_media "$target" "$grown"
  echo "== $target: ${seconds} s"
  if ! (cd "$build" && "$build/tests/fuzzer_$target" -max_total_time="$seconds" -timeout=10 \
          -rss_limit_mb=2048 -malloc_limit_mb=256 -print_final_stats=1 \
          -artifact_prefix="$findings/$target/" "$grown" "$findings/$target"); then
    echo "!! $target found a fault: see $findings/$target/"
    status=1
  fi
  # An empty folder is not kept in the tree.
  rmdir "$findings/$target" 2>/dev/null || true
done
exit $status
