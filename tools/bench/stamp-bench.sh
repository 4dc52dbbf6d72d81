#!/usr/bin/env bash
# Measures kronex-stamp on one minute of PAL DV against ffmpeg's own drawtext
# filter drawing a caption of the same size, both writing the same .mkv (FFV1
# and FLAC), and the tool's two ffmpeg processes alone. Prints frames per second
# of each, the CPU time per frame of the processes each one started (on a
# machine that other work shares the wall time grows with the load, the CPU
# time holds), the ratios of both, and where the tool's time went.
#   tools/bench/stamp-bench.sh [build folder]   (default build/win64)
#   STAMP_BENCH_ROUNDS=n (default 3) sets the number of rounds.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$(cd "${1:-$root/build/win64}" && pwd)"
work="$build/bench-stamp"
mkdir -p "$work"
clip="$work/minute-pal.avi"
if [ ! -s "$clip" ]; then
  ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=720x576:rate=25 -f lavfi -i sine=sample_rate=48000 \
    -t 60 -metadata creation_time=2002-05-07T09:03:07Z -timecode 10:20:30:12 \
    -c:v dvvideo -pix_fmt yuv420p -c:a pcm_s16le -ac 2 -f dv "$work/minute-pal.dv"
  ffmpeg -nostdin -loglevel error -y -i "$work/minute-pal.dv" -c copy -f avi "$clip"
fi
frames=$(ffprobe -v error -count_packets -select_streams v:0 -show_entries stream=nb_read_packets -of csv=p=0 "$clip")

# The machine's speed drifts from one minute to the next: each round runs the
# three one after the other, and the figures are the medians over the rounds
# of each one's seconds and of each round's ratios.
rounds=${STAMP_BENCH_ROUNDS:-3}
# Runs a command and adds its wall seconds and the CPU seconds (user and system)
# of it and of the processes it waited for to this round's line. Wine's server
# and its service processes are not among those: they outlive the tool.
TIMEFORMAT='%R %U %S'
timed() {
  local figures wall user system
  { figures=$({ time "$@" 2>&3 >&4; } 2>&1); } 3>&2 4>&1
  read -r wall user system <<< "$figures"
  line+=" $wall $(/usr/bin/python3 -c "import sys; print('%.3f' % (float(sys.argv[1]) + float(sys.argv[2])))" \
    "$user" "$system")"
}

echo "input: $frames frames of 720x576 PAL DV ($(basename "$clip")), output .mkv with FFV1 and FLAC, $(nproc) cores," \
  "$rounds rounds"

# The caption the plug-in draws by default: two lines, 24 pt Arial scaled to the
# frame (43 px cells), anchor (0.08, 0.75), 1-pixel outline, shadow 3 px off.
font=/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf
printf '09:03:07\n07.05.02' > "$work/caption.txt"
export KRONEX_BUILD_DIR="$build"
: > "$work/rounds.txt"
drawtext() {
  ffmpeg -nostdin -loglevel error -y -i "$clip" -map 0:v -map '0:a?' -map_metadata 0 \
    -vf "drawtext=fontfile=$font:textfile=$work/caption.txt:fontsize=43:x=57:y=432:fontcolor=0xE0E0E0:borderw=1:bordercolor=black:shadowx=3:shadowy=3:shadowcolor=black@0.5" \
    -c:v ffv1 -level 3 -slices 4 -pix_fmt yuv420p -c:a flac -f matroska "$work/drawtext.mkv"
}
# The tool's two ffmpeg processes alone, decoded frames piped straight into the
# encoder: the most the tool can reach with the plug-in and Wine taking nothing.
piped() {
  ffmpeg -nostdin -loglevel error -i "$clip" -map 0:v:0 -fps_mode passthrough -f rawvideo -pix_fmt yuv420p - |
    ffmpeg -nostdin -loglevel error -y -f rawvideo -pix_fmt yuv420p -video_size 720x576 -framerate 25 -i - \
      -i "$clip" -map 0:v -map '1:a?' -map_metadata 1 -c:v ffv1 -level 3 -slices 4 -pix_fmt yuv420p -c:a flac \
      -f matroska "$work/piped.mkv"
}
stamped() {
  "$root/scripts/kronex-stamp" --quiet -y --stats "$clip" "$work/stamped.mkv" 2> "$work/stats-$round.txt"
}
for round in $(seq "$rounds"); do
  line="$round"
  timed drawtext
  timed piped
  timed stamped
  echo "$line" >> "$work/rounds.txt"
done

/usr/bin/python3 - "$frames" "$work" <<'PY'
import statistics, sys
frames, work = int(sys.argv[1]), sys.argv[2]
# Per round: number, then wall and CPU seconds of drawtext, of the two ffmpeg alone, of the tool.
rounds = [line.split() for line in open(work + "/rounds.txt")]
for number, d, dc, p, pc, s, sc in ([r[0]] + [float(x) for x in r[1:]] for r in rounds):
    print("round %s: drawtext %.2f s (CPU %.2f s), ffmpeg to ffmpeg %.2f s (%.2f x; CPU %.2f s, %.2f x), "
          "kronex-stamp %.2f s (%.2f x; CPU %.2f s, %.2f x)" % (number, d, dc, p, d / p, pc, dc / pc, s, d / s,
                                                                  sc, dc / sc))
def median(column):
    return statistics.median(float(r[column]) for r in rounds)
def median_ratio(column):
    base = 2 if column % 2 == 0 else 1
    return statistics.median(float(r[base]) / float(r[column]) for r in rounds)
def line(name, wall, note=""):
    cpu = wall + 1
    print("%-17s %.1f fps (%.2f s), CPU %.2f ms per frame (%.2f s)%s"
          % (name + ":", frames / median(wall), median(wall), median(cpu) * 1000 / frames, median(cpu), note))
print("medians:")
line("ffmpeg drawtext", 1)
line("ffmpeg to ffmpeg", 3, ", through a pipe, no plug-in")
print("ffmpeg to ffmpeg against drawtext: %.2f x, in CPU time %.2f x" % (median_ratio(3), median_ratio(4)))
line("kronex-stamp", 5, ", Wine start-up and probing included")
print("kronex-stamp against drawtext: %.2f x, in CPU time %.2f x" % (median_ratio(5), median_ratio(6)))
# Where the time went in the tool's run of median length.
ordered = sorted(rounds, key=lambda r: float(r[5]))
middle = ordered[len(ordered) // 2][0]
print("the tool's run of round %s:" % middle)
for line in open("%s/stats-%s.txt" % (work, middle)):
    print("  " + line.rstrip())
PY
