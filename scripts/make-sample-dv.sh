#!/usr/bin/env bash
# Makes short DV clips the way a camcorder records them (recording date and time
# packs, tape time code) and wraps them as type-2 AVI files:
#   <outdir>/pal.dv  pal.avi   720x576, 25 fps,        2 s
#   <outdir>/ntsc.dv ntsc.avi  720x480, 30000/1001 fps, 2 s
# Recorded 2002-05-07 09:03:07, tape time code 10:20:30:12 (PAL) / 10:20:30;12 (NTSC).
# Files that exist already are kept.
set -euo pipefail
outdir="${1:?usage: make-sample-dv.sh <outdir>}"
mkdir -p "$outdir"
rm -f "$outdir"/*.tmp

make_clip() {
    local name="$1" size="$2" rate="$3" pixfmt="$4" timecode="$5"
    if [ ! -s "$outdir/$name.dv" ]; then
        ffmpeg -nostdin -loglevel error -y \
            -f lavfi -i "testsrc=size=$size:rate=$rate" -f lavfi -i sine=sample_rate=48000 -t 2 \
            -metadata creation_time=2002-05-07T09:03:07Z -timecode "$timecode" \
            -c:v dvvideo -pix_fmt "$pixfmt" -c:a pcm_s16le -ac 2 -f dv "$outdir/$name.dv.tmp"
        mv "$outdir/$name.dv.tmp" "$outdir/$name.dv"
    fi
    if [ ! -s "$outdir/$name.avi" ]; then
        ffmpeg -nostdin -loglevel error -y -i "$outdir/$name.dv" -c copy -f avi "$outdir/$name.avi.tmp"
        mv "$outdir/$name.avi.tmp" "$outdir/$name.avi"
    fi
}

# 525/60 DV samples chroma as 4:1:1.
make_clip pal 720x576 25 yuv420p 10:20:30:12
make_clip ntsc 720x480 30000/1001 yuv411p '10:20:30;12'
