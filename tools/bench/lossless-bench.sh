#!/usr/bin/env bash
# Measures kronex-stamp where it works without decoding, on a 10-minute PAL tape
# (15,000 frames) kept as a raw DV stream and as the same frames in an AVI file,
# both in the page cache. One run of each metadata command; prints its seconds, frames per
# second, the frames per second the tool itself counted (--stats: from the first
# frame read to the last) and what its set-up took, and its ratio to the yardstick
# it is held against:
#   metadata (--dump, --shots, --subtitles): `cat FILE > /dev/null` plus the
#   tool's start-up (kronex-stamp --help), the goal being 2 x at most.
#   copies (--copy, --soft, split by recording): `ffmpeg -c copy` of the same
#   tape into the same type, the goal being 2 x at most; --soft also against
#   ffmpeg's copy with the tape's captions as a subtitle track ("(track)"),
#   the same work as the tool's but for the split. Their tape is made of
#   three 20-second recordings repeated (30 shots in 10 minutes), so that the
#   tool writes many files; the .dv pieces of the AVI tape (one recording) come
#   through its index.
#   tools/bench/lossless-bench.sh [build folder]   (default build/win64)
# The copies run in turns with their yardsticks, LOSSLESS_BENCH_ROUNDS times (3),
# and their figures are the medians.
# The tape is made once with ffmpeg and kept in <build folder>/bench-lossless.
# More commands: a `measure` line for each, and a `report` line that names the
# yardstick's measurements.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$(cd "${1:-$root/build/win64}" && pwd)"
work="$build/bench-lossless"
mkdir -p "$work"
raw="$work/tape-pal.dv"
avi="$work/tape-pal.avi"
shots="$work/tape-pal-shots.dv"
# record FILE SECONDS DATE: PAL DV as a camcorder writes it, recorded from DATE on.
record() {
  ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=720x576:rate=25 -f lavfi -i sine=sample_rate=48000 \
    -t "$2" -metadata creation_time="$3" -timecode 10:20:30:12 \
    -c:v dvvideo -pix_fmt yuv420p -c:a pcm_s16le -ac 2 -f dv "$1"
}
if [ ! -s "$raw" ]; then
  record "$raw.tmp" 600 2002-05-07T09:03:07Z
  mv "$raw.tmp" "$raw"
fi
if [ ! -s "$avi" ]; then
  ffmpeg -nostdin -loglevel error -y -i "$raw" -c copy -f avi "$avi.tmp"
  mv "$avi.tmp" "$avi"
fi
if [ ! -s "$shots" ]; then
  for year in 2002 2003 2004; do record "$work/recording-$year.dv" 20 "$year-05-07T09:03:07Z"; done
  : > "$shots.tmp"
  for _ in $(seq 10); do
    cat "$work/recording-2002.dv" "$work/recording-2003.dv" "$work/recording-2004.dv" >> "$shots.tmp"
  done
  mv "$shots.tmp" "$shots"
  rm -f "$work"/recording-*.dv
fi
frames=$(( $(stat -c %s "$raw") / 144000 ))
export KRONEX_BUILD_DIR="$build"
# The copies' rounds: the disk's writing back moves a single figure by a factor of two.
rounds="${LOSSLESS_BENCH_ROUNDS:-3}"
tool="$root/scripts/kronex-stamp"
out="$work/out"
rm -rf "$out"
mkdir -p "$out"

results="$work/results.txt"
reports="$work/reports.txt"
: > "$results"
: > "$reports"
now() { date +%s.%N; }
# measure NAME COMMAND...: runs the command once and keeps its seconds; its output is
# thrown away, what it says on the error stream kept in NAME.err.
measure() {
  local name="$1" start
  shift
  start=$(now)
  "$@" > /dev/null 2> "$work/$name.err"
  echo "$name $(/usr/bin/python3 -c "import sys, time; print('%.3f' % (time.time() - float(sys.argv[1])))" "$start")" \
    >> "$results"
}
# report LABEL NAME YARDSTICK...: a line for measurement NAME against the sum of the YARDSTICK measurements.
report() { echo "$*" >> "$reports"; }

# The files in the page cache before anything is timed.
cat "$raw" "$avi" "$shots" > /dev/null
# Wine's server started, as every command after the first finds it (it stays a minute).
"$tool" --help > /dev/null
measure startup "$tool" --help
for kind in raw avi; do
  file=${!kind}
  measure "cat-$kind" cat "$file"
  measure "dump-$kind" "$tool" --stats --dump "$file" "$out/dump-$kind.csv"
  measure "shots-$kind" "$tool" --stats --shots "$file" "$out/shots-$kind.csv"
  measure "subtitles-$kind" "$tool" --stats --quiet --subtitles "$out/subtitles-$kind.srt" "$file"
  measure "ass-$kind" "$tool" --stats --quiet --subtitles "$out/subtitles-$kind.ass" "$file"
  for command in dump shots subtitles ass; do
    report "$command-$kind" "$command-$kind" "cat-$kind" startup
  done
done

# copy NAME FFMPEG-FORMAT FILE TOOL-OPTIONS...: ffmpeg's copy of FILE into the type, then the tool's
# split by recording, each into an empty folder that goes afterwards (the outputs are gigabytes),
# in turns, $rounds times: each figure is the median of its rounds.
copy() {
  local name="$1" format="$2" file="$3" round
  shift 3
  for round in $(seq "$rounds"); do
    mkdir -p "$out/copy"
    # Each starts with nothing left to write back from what ran before it.
    sync
    measure "ffmpeg-$name" ffmpeg -nostdin -loglevel error -y -i "$file" -map 0:v -map '0:a?' -c copy -f "$format" \
      "$out/copy/ffmpeg"
    rm -rf "$out/copy" && mkdir -p "$out/copy"
    sync
    measure "$name" "$tool" --quiet "$@" "$file" -o "$out/copy"
    rm -rf "$out/copy"
  done
  report "$name" "$name" "ffmpeg-$name"
}
# The tape's captions as one subtitle file, for ffmpeg's copy with a track beside --soft.
"$tool" --quiet -y --subtitles "$work/tape-pal-shots.ass" "$shots" 2> /dev/null
# track NAME FFMPEG-FORMAT SUBTITLE-CODEC: ffmpeg's copy of the shots tape with that file as
# a subtitle track, the same command as ffmpeg's copy but for the track, held against --soft.
track() {
  local round
  for round in $(seq "$rounds"); do
    mkdir -p "$out/copy"
    sync
    measure "ffmpeg-$1-track" ffmpeg -nostdin -loglevel error -y -i "$shots" -i "$work/tape-pal-shots.ass" \
      -map 0:v -map '0:a?' -map 1 -c copy -c:s "$3" -f "$2" "$out/copy/ffmpeg"
    rm -rf "$out/copy"
  done
  report "$1track-shots" "$1-shots" "ffmpeg-$1-track"
}
copy copydv-shots dv "$shots" --copy --split-shots --format dv
copy copydv-avi dv "$avi" --copy --split-shots --format dv
copy copyavi-shots avi "$shots" --copy --split-shots --format avi
copy copymkv-shots matroska "$shots" --copy --split-shots --format mkv
copy copymov-shots mov "$shots" --copy --split-shots --format mov
copy softmkv-shots matroska "$shots" --soft --split-shots --format mkv
copy softmov-shots mov "$shots" --soft --split-shots --format mov
track softmkv matroska ass
track softmov mov mov_text

echo "input: $frames frames of 720x576 PAL DV, $(stat -c %s "$raw") bytes raw (.dv), $(stat -c %s "$avi") in AVI;" \
  "$(nproc) cores, load average $(cut -d' ' -f1 /proc/loadavg)"
/usr/bin/python3 - "$frames" "$work" <<'PY'
import os, re, statistics, sys
frames, work = int(sys.argv[1]), sys.argv[2]
runs = {}
for line in open(work + "/results.txt"):
    name, value = line.split()
    runs.setdefault(name, []).append(float(value))
seconds = {name: statistics.median(values) for name, values in runs.items()}
def said(name):
    """What the tool's --stats said: its own frames a second, and its set-up seconds."""
    path = "%s/%s.err" % (work, name)
    text = open(path).read() if os.path.exists(path) else ""
    rate = re.search(r"^frames \d+ +[\d.]+ s +(\d+) fps", text, re.M)
    setup = re.search(r"^plug-in and settings +([\d.]+) s", text, re.M)
    return (rate.group(1) if rate else "-"), (setup.group(1) + " s" if setup else "-")
names = {"dump": "--dump", "shots": "--shots", "subtitles": "--subtitles .srt", "ass": "--subtitles .ass",
         "raw": "raw .dv", "avi": "AVI", "shots": "30 shots",
         "copydv": "--copy .dv", "copyavi": "--copy .avi", "copymkv": "--copy .mkv", "copymov": "--copy .mov",
         "softmkv": "--soft .mkv", "softmov": "--soft .mov",
         "softmkvtrack": "--soft .mkv (track)", "softmovtrack": "--soft .mov (track)"}
print("kronex-stamp start-up (--help): %.2f s" % seconds["startup"])
for kind in ("raw", "avi"):
    print("cat %-8s %.2f s  %8.0f fps" % (names[kind], seconds["cat-" + kind], frames / seconds["cat-" + kind]))
print("%-31s %8s %8s %12s %10s  %s" % ("", "seconds", "fps", "its own fps", "its set-up", "ratio to yardstick"))
for line in open(work + "/reports.txt"):
    label, name, *yardstick = line.split()
    command, kind = label.rsplit("-", 1)
    s = seconds[name]
    base = sum(seconds[y] for y in yardstick)
    rate, setup = said(name)
    print("%-31s %8.2f %8.0f %12s %10s  %.2f x (%s)" % (names.get(command, command) + ", " + names[kind], s,
                                                        frames / s, rate, setup, s / base, " + ".join(yardstick)))
PY
