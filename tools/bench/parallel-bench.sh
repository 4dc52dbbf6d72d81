#!/usr/bin/env bash
# Measures a batch of 8 one-minute PAL tapes one input at a time (-j 1) and with
# the default number at a time: stamped to .mkv and to .mp4, copied with --copy,
# and listed with --dump (which takes one input a run: the 8 runs one after
# another, then side by side). Prints each one's wall seconds, the ratio of the
# two, the processor cores its processes kept busy (their CPU time over the wall
# time) against the machine's, and the bytes a second it read against what
# reading the tapes alone (cat) gives.
#   tools/bench/parallel-bench.sh [build folder]   (default build/win64)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$(cd "${1:-$root/build/win64}" && pwd)"
work="$build/bench-parallel"
mkdir -p "$work/tapes"
tapes=()
for i in 1 2 3 4 5 6 7 8; do
  tape="$work/tapes/tape$i.avi"
  if [ ! -s "$tape" ]; then
    ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=720x576:rate=25 -f lavfi -i sine=sample_rate=48000 \
      -t 60 -metadata creation_time=2002-05-0${i}T09:03:07Z -timecode 10:20:30:12 \
      -c:v dvvideo -pix_fmt yuv420p -c:a pcm_s16le -ac 2 -f dv "$work/tape$i.dv"
    ffmpeg -nostdin -loglevel error -y -i "$work/tape$i.dv" -c copy -f avi "$tape"
    rm -f "$work/tape$i.dv"
  fi
  tapes+=("$tape")
done
bytes=$(cat "${tapes[@]}" | wc -c)
cores=$(nproc)
export KRONEX_BUILD_DIR="$build"
tool="$root/scripts/kronex-stamp"

# Wall seconds and the CPU seconds (user and system) of a command and of the
# processes it waited for; Wine's server outlives the tool and is not among them.
TIMEFORMAT='%R %U %S'
timed() {
  local name=$1 figures wall user system
  shift
  { figures=$({ time "$@" 2>&3 >&4; } 2>&1); } 3>&2 4>&1
  read -r wall user system <<< "$figures"
  echo "$name $wall $user $system" >> "$work/figures.txt"
}
: > "$work/figures.txt"
timed cat cat "${tapes[@]}" > /dev/null
batch() {
  local jobs=$1
  shift
  rm -rf "$work/out"
  "$tool" --quiet -y "$@" ${jobs:+-j "$jobs"} "${tapes[@]}" -o "$work/out" 2> "$work/last-run.txt"
}
dumps_in_turn() { for tape in "${tapes[@]}"; do "$tool" --quiet -y --dump "$tape" "$tape.csv"; done; }
dumps_side_by_side() {
  printf '%s\0' "${tapes[@]}" | xargs -0 -P "$cores" -I{} "$tool" --quiet -y --dump {} {}.csv
}
timed "stamp.mkv -j1" batch 1 --format mkv
timed "stamp.mkv default" batch "" --format mkv
timed "stamp.mp4 -j1" batch 1 --format mp4
timed "stamp.mp4 default" batch "" --format mp4
timed "copy.mkv -j1" batch 1 --copy --format mkv
timed "copy.mkv default" batch "" --copy --format mkv
timed "dump in-turn" dumps_in_turn
timed "dump side-by-side" dumps_side_by_side
rm -rf "$work/out" "$work"/tapes/*.csv

/usr/bin/python3 - "$work/figures.txt" "$bytes" "$cores" <<'PY'
import sys
rows = {}
for line in open(sys.argv[1]):
    *name, wall, user, system = line.split()
    rows[" ".join(name)] = (float(wall), float(user) + float(system))
size, cores = int(sys.argv[2]), int(sys.argv[3])
cat_wall = rows.pop("cat")[0]
print("8 tapes of one minute of PAL DV, %.0f MB; %d cores; cat of the tapes %.2f s (%.0f MB/s)"
      % (size / 1e6, cores, cat_wall, size / 1e6 / cat_wall))
names = list(rows)
for first, second in zip(names[0::2], names[1::2]):
    (w1, c1), (w2, c2) = rows[first], rows[second]
    print("%-18s %7.2f s, %4.1f cores busy, %5.0f MB/s read" % (first, w1, c1 / w1, size / 1e6 / w1))
    print("%-18s %7.2f s, %4.1f cores busy, %5.0f MB/s read; %.2f x the throughput of one at a time"
          % (second, w2, c2 / w2, size / 1e6 / w2, w1 / w2))
PY
