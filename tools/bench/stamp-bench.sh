#!/usr/bin/env bash
# Measures kronex-stamp on one minute of PAL DV against ffmpeg's own drawtext
# filter drawing a caption of the same size, both writing the same .mkv (FFV1
# and FLAC), and the tool's two ffmpeg processes alone. Prints frames per second
# of each and where the tool's time went.
#   tools/bench/stamp-bench.sh [build folder]   (default build/win64)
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

now() { date +%s.%N; }
rate() {
  /usr/bin/python3 -c "import sys; n, a, b = int(sys.argv[1]), float(sys.argv[2]), float(sys.argv[3]); print('%.1f fps (%.2f s)' % (n / (b - a), b - a))" "$@"
}

echo "input: $frames frames of 720x576 PAL DV ($(basename "$clip")), output .mkv with FFV1 and FLAC, $(nproc) cores"

# The caption the plug-in draws by default: two lines, 24 pt Arial scaled to the
# frame (43 px cells), anchor (0.08, 0.75), 1-pixel outline, shadow 3 px off.
font=/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf
printf '09:03:07\n07.05.02' > "$work/caption.txt"
start=$(now)
ffmpeg -nostdin -loglevel error -y -i "$clip" -map 0:v -map '0:a?' -map_metadata 0 \
  -vf "drawtext=fontfile=$font:textfile=$work/caption.txt:fontsize=43:x=57:y=432:fontcolor=0xE0E0E0:borderw=1:bordercolor=black:shadowx=3:shadowy=3:shadowcolor=black@0.5" \
  -c:v ffv1 -level 3 -slices 4 -pix_fmt yuv420p -c:a flac -f matroska "$work/drawtext.mkv"
end=$(now)
echo "ffmpeg drawtext:  $(rate "$frames" "$start" "$end")"
drawtext_seconds=$(/usr/bin/python3 -c "import sys; print(float(sys.argv[2]) - float(sys.argv[1]))" "$start" "$end")

# The tool's two ffmpeg processes alone, decoded frames piped straight into the
# encoder: the most the tool can reach with the plug-in and Wine taking nothing.
start=$(now)
ffmpeg -nostdin -loglevel error -i "$clip" -map 0:v:0 -fps_mode passthrough -f rawvideo -pix_fmt yuv420p - |
  ffmpeg -nostdin -loglevel error -y -f rawvideo -pix_fmt yuv420p -video_size 720x576 -framerate 25 -i - \
    -i "$clip" -map 0:v -map '1:a?' -map_metadata 1 -c:v ffv1 -level 3 -slices 4 -pix_fmt yuv420p -c:a flac \
    -f matroska "$work/piped.mkv"
end=$(now)
echo "ffmpeg to ffmpeg:  $(rate "$frames" "$start" "$end"), through a pipe, no plug-in"
/usr/bin/python3 -c "import sys; print('ffmpeg to ffmpeg against drawtext: %.2f x' % (float(sys.argv[1]) / (float(sys.argv[3]) - float(sys.argv[2]))))" \
  "$drawtext_seconds" "$start" "$end"

export KRONEX_BUILD_DIR="$build"
start=$(now)
"$root/scripts/kronex-stamp" --quiet --stats "$clip" "$work/stamped.mkv" 2> "$work/stats.txt"
end=$(now)
echo "kronex-stamp:     $(rate "$frames" "$start" "$end"), Wine start-up and probing included"
/usr/bin/python3 -c "import sys; print('kronex-stamp against drawtext: %.2f x' % (float(sys.argv[1]) / (float(sys.argv[3]) - float(sys.argv[2]))))" \
  "$drawtext_seconds" "$start" "$end"
sed 's/^/  /' "$work/stats.txt"
