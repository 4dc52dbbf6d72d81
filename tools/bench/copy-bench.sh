#!/usr/bin/env bash
# Measures kronex-stamp's lossless outputs against `ffmpeg -c copy` of the same
# tape into the same type: --copy --split-shots into .dv, .avi, .mkv and .mov,
# --soft --split-shots into .mkv and .mov, from a raw DV tape (and .dv pieces
# from its AVI twin). The tape is PAL, made of three recordings repeated, so
# that the tool splits it into many shots; the input is in the page cache.
# Prints the seconds of each and the ratio tool / ffmpeg (the goal: at most 2).
#   tools/bench/copy-bench.sh [build folder]   (default build/win64)
#   COPY_BENCH_MINUTES=n (default 10) sets the tape's length,
#   COPY_BENCH_ROUNDS=n (default 3) the number of rounds.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$(cd "${1:-$root/build/win64}" && pwd)"
minutes=${COPY_BENCH_MINUTES:-10}
rounds=${COPY_BENCH_ROUNDS:-3}
work="$build/bench-copy"
mkdir -p "$work"
tape="$work/tape-${minutes}min.dv"
if [ ! -s "$tape" ]; then
  # Three twenty-second recordings a year apart, repeated: a shot every 20 s.
  for year in 2002 2003 2004; do
    ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=720x576:rate=25 -f lavfi -i sine=sample_rate=48000 \
      -t 20 -metadata creation_time=$year-05-07T09:03:07Z -timecode 10:20:30:00 \
      -c:v dvvideo -pix_fmt yuv420p -c:a pcm_s16le -ac 2 -f dv "$work/recording-$year.dv"
  done
  : > "$tape.tmp"
  for _ in $(seq "$minutes"); do
    cat "$work/recording-2002.dv" "$work/recording-2003.dv" "$work/recording-2004.dv" >> "$tape.tmp"
  done
  mv "$tape.tmp" "$tape"
fi
avi="${tape%.dv}.avi"
[ -s "$avi" ] || ffmpeg -nostdin -loglevel error -y -i "$tape" -c copy -f avi "$avi"
frames=$(( $(stat -c %s "$tape") / 144000 ))
cat "$tape" "$avi" > /dev/null  # into the page cache
out="$work/out"

now() { date +%s.%N; }
seconds_since() { /usr/bin/python3 -c "import sys, time; print('%.3f' % (time.time() - float(sys.argv[1])))" "$1"; }
export KRONEX_BUILD_DIR="$build"

# One comparison: the tool's run and ffmpeg's copy of the whole input into the
# same type, each into an empty folder; the seconds of both, appended to times.
compare() {
  local name="$1" source="$2" type="$3"
  shift 3
  rm -rf "$out" && mkdir -p "$out"
  local start
  start=$(now)
  ffmpeg -nostdin -loglevel error -y -i "$source" -map 0:v -map '0:a?' -c copy -f "$type" "$out/ffmpeg.$type"
  local copied
  copied=$(seconds_since "$start")
  rm -rf "$out" && mkdir -p "$out"
  start=$(now)
  "$root/scripts/kronex-stamp" --quiet "$@" "$source" -o "$out" > /dev/null 2> "$work/tool.txt"
  local tool
  tool=$(seconds_since "$start")
  echo "$name|$tool|$copied" >> "$work/times.txt"
}

# The Wine server starts with the first Windows program of a session and stays
# a minute: once started, it is no part of what a copy costs.
"$root/scripts/kronex-stamp" --help > /dev/null
echo "input: $(basename "$tape"), $frames frames of PAL DV ($(( $(stat -c %s "$tape") / 1000000 )) MB)," \
  "$((minutes * 3)) recordings, in the page cache; $(nproc) cores, $rounds rounds"
: > "$work/times.txt"
for round in $(seq "$rounds"); do
  compare "--copy --split-shots, .dv" "$tape" dv --copy --split-shots --format dv
  compare "--copy --split-shots, .dv from AVI" "$avi" dv --copy --split-shots --format dv
  compare "--copy --split-shots, .avi" "$tape" avi --copy --split-shots --format avi
  compare "--copy --split-shots, .mkv" "$tape" matroska --copy --split-shots --format mkv
  compare "--copy --split-shots, .mov" "$tape" mov --copy --split-shots --format mov
  compare "--soft --split-shots, .mkv" "$tape" matroska --soft --split-shots --format mkv
  compare "--soft --split-shots, .mov" "$tape" mov --soft --split-shots --format mov
done
rm -rf "$out"
grep -q "$((minutes * 3)) shots" "$work/tool.txt" || { echo "the tool did not split the tape:" >&2; cat "$work/tool.txt" >&2; exit 1; }

/usr/bin/python3 - "$work/times.txt" <<'PY'
import statistics, sys
runs = {}
for line in open(sys.argv[1]):
    name, tool, copied = line.rstrip("\n").split("|")
    runs.setdefault(name, []).append((float(tool), float(copied)))
print("medians of the rounds (seconds; ratio = kronex-stamp / ffmpeg -c copy into the same type):")
for name, times in runs.items():
    tool = statistics.median(t for t, _ in times)
    copied = statistics.median(c for _, c in times)
    ratio = statistics.median(t / c for t, c in times)
    print("  %-36s kronex-stamp %6.2f s   ffmpeg -c copy %6.2f s   %.2f x" % (name, tool, copied, ratio))
PY
