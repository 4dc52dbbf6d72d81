#!/usr/bin/env bash
# make demo: stamps the sample DV clips with the real plug-in, the way a video
# editor would, and leaves the videos and one still of each in out/:
#   out/pal-datetime.mp4  .png   PAL, recording date and time (the defaults)
#   out/pal-timecode.mp4  .png   PAL, timecodes of timeline, clip and tape
#   out/ntsc-datetime.mp4 .png   NTSC, date and time
#   out/ntsc-timecode.mp4 .png   NTSC, timecodes
# Sets up what is missing first (packages, Wine prefix), then builds only the
# 64-bit plug-in and the stamping tool: the test programs are not needed here.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash scripts/setup.sh
build="$root/build/win64"
make -s build/win64/CMakeCache.txt
cmake --build "$build" --target kronex-stamp fl-Kronex -j"${JOBS:-2}" >/dev/null
bash scripts/make-sample-dv.sh "$build/samples"
mkdir -p out
export KRONEX_BUILD_DIR="$build"

still() {  # one stamped frame as a picture
  ffmpeg -nostdin -loglevel error -y -i "$1" -vf "select=eq(n\,30)" -frames:v 1 "$2"
}

for clip in pal ntsc; do
  for mode in datetime timecode; do
    settings=(--mode date)
    # Three timecode lines need more room below the anchor than two date lines.
    [ "$mode" = timecode ] && settings=(--mode timecode --position 0.08,0.62)
    echo "demo: stamping $clip.avi in $mode mode"
    scripts/kronex-stamp --quiet -y "${settings[@]}" "$build/samples/$clip.avi" "out/$clip-$mode.mp4"  # replaces the last demo's
    still "out/$clip-$mode.mp4" "out/$clip-$mode.png"
  done
done
echo "demo: the stamped videos and stills are in out/:"
ls -1 out/*-datetime.* out/*-timecode.*
