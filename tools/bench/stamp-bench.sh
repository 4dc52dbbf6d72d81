#!/usr/bin/env bash
# Measures kronex-stamp on one minute of PAL DV against ffmpeg's own drawtext
# filter drawing a caption of the same size, both writing the same .mkv (FFV1
# and FLAC), and the tool's two ffmpeg processes alone. Prints frames per second
# of each, the ratios, and where the tool's time went.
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
now() { date +%s.%N; }
seconds_since() { /usr/bin/python3 -c "import sys, time; print('%.3f' % (time.time() - float(sys.argv[1])))" "$1"; }

echo "input: $frames frames of 720x576 PAL DV ($(basename "$clip")), output .mkv with FFV1 and FLAC, $(nproc) cores," \
  "$rounds rounds"

# The caption the plug-in draws by default: two lines, 24 pt Arial scaled to the
# frame (43 px cells), anchor (0.08, 0.75), 1-pixel outline, shadow 3 px off.
font=/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf
printf '09:03:07\n07.05.02' > "$work/caption.txt"
export KRONEX_BUILD_DIR="$build"
: > "$work/rounds.txt"
for round in $(seq "$rounds"); do
  start=$(now)
  ffmpeg -nostdin -loglevel error -y -i "$clip" -map 0:v -map '0:a?' -map_metadata 0 \
    -vf "drawtext=fontfile=$font:textfile=$work/caption.txt:fontsize=43:x=57:y=432:fontcolor=0xE0E0E0:borderw=1:bordercolor=black:shadowx=3:shadowy=3:shadowcolor=black@0.5" \
    -c:v ffv1 -level 3 -slices 4 -pix_fmt yuv420p -c:a flac -f matroska "$work/drawtext.mkv"
  drawtext=$(seconds_since "$start")

  # The tool's two ffmpeg processes alone, decoded frames piped straight into the
  # encoder: the most the tool can reach with the plug-in and Wine taking nothing.
  start=$(now)
  ffmpeg -nostdin -loglevel error -i "$clip" -map 0:v:0 -fps_mode passthrough -f rawvideo -pix_fmt yuv420p - |
    ffmpeg -nostdin -loglevel error -y -f rawvideo -pix_fmt yuv420p -video_size 720x576 -framerate 25 -i - \
      -i "$clip" -map 0:v -map '1:a?' -map_metadata 1 -c:v ffv1 -level 3 -slices 4 -pix_fmt yuv420p -c:a flac \
      -f matroska "$work/piped.mkv"
  piped=$(seconds_since "$start")

  start=$(now)
  "$root/scripts/kronex-stamp" --quiet -y --stats "$clip" "$work/stamped.mkv" 2> "$work/stats-$round.txt"
  stamped=$(seconds_since "$start")
  echo "$round $drawtext $piped $stamped" >> "$work/rounds.txt"
done

/usr/bin/python3 - "$frames" "$work" <<'PY'
import statistics, sys
frames, work = int(sys.argv[1]), sys.argv[2]
rounds = [line.split() for line in open(work + "/rounds.txt")]
for number, drawtext, piped, stamped in rounds:
    d, p, s = float(drawtext), float(piped), float(stamped)
    print("round %s: drawtext %.2f s, ffmpeg to ffmpeg %.2f s (%.2f x), kronex-stamp %.2f s (%.2f x)"
          % (number, d, p, d / p, s, d / s))
def median(column):
    return statistics.median(float(r[column]) for r in rounds)
def median_ratio(column):
    return statistics.median(float(r[1]) / float(r[column]) for r in rounds)
print("medians:")
print("ffmpeg drawtext:  %.1f fps (%.2f s)" % (frames / median(1), median(1)))
print("ffmpeg to ffmpeg:  %.1f fps (%.2f s), through a pipe, no plug-in" % (frames / median(2), median(2)))
print("ffmpeg to ffmpeg against drawtext: %.2f x" % median_ratio(2))
print("kronex-stamp:     %.1f fps (%.2f s), Wine start-up and probing included" % (frames / median(3), median(3)))
print("kronex-stamp against drawtext: %.2f x" % median_ratio(3))
# Where the time went in the tool's run of median length.
ordered = sorted(rounds, key=lambda r: float(r[3]))
middle = ordered[len(ordered) // 2][0]
print("the tool's run of round %s:" % middle)
for line in open("%s/stats-%s.txt" % (work, middle)):
    print("  " + line.rstrip())
PY
