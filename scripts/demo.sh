#!/usr/bin/env bash
# make demo: stamps the sample DV clips with the real plug-in, the way a video
# editor would, and leaves the videos and one still of each in out/:
#   out/pal-datetime.mp4  .png   PAL, recording date and time (the defaults)
#   out/pal-timecode.mp4  .png   PAL, timecodes of timeline, clip and tape
#   out/ntsc-datetime.mp4 .png   NTSC, date and time
#   out/ntsc-timecode.mp4 .png   NTSC, timecodes
# Sets up what is missing first (packages, Wine prefix, the 64-bit build).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash scripts/setup.sh
build="$root/build/win64"
if [ ! -f "$build/kronex-stamp.exe" ] || [ ! -f "$build/fl-Kronex.prm" ]; then
  make -s build64
fi
bash scripts/make-sample-dv.sh "$build/samples"
mkdir -p out
export KRONEX_BUILD_DIR="$build"

still() {  # one stamped frame as a picture
  ffmpeg -nostdin -loglevel error -y -i "$1" -vf "select=eq(n\,30)" -frames:v 1 "$2"
}

for clip in pal ntsc; do
  for mode in datetime timecode; do
    option=date
    [ "$mode" = timecode ] && option=timecode
    echo "demo: stamping $clip.avi in $mode mode"
    scripts/kronex-stamp --quiet --mode "$option" "$build/samples/$clip.avi" "out/$clip-$mode.mp4"
    still "out/$clip-$mode.mp4" "out/$clip-$mode.png"
  done
done
echo "demo: the stamped videos and stills are in out/:"
ls -1 out/*-datetime.* out/*-timecode.*
