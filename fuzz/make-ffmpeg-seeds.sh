#!/usr/bin/env bash
# Short DV clips as ffmpeg writes them (three frames each, 625/50 and 525/60),
# as seeds for the reader: a real writer's chunk order, padding and indexes,
# turned into sparse images by make_fuzz_seeds.
set -euo pipefail
encoder="${1:?usage: make-ffmpeg-seeds.sh <make_fuzz_seeds> <outdir>}"
outdir="${2:?usage: make-ffmpeg-seeds.sh <make_fuzz_seeds> <outdir>}"
mkdir -p "$outdir"
clip() {
    local name="$1" size="$2" rate="$3" pixfmt="$4" timecode="$5"
    ffmpeg -nostdin -loglevel error -y -f lavfi -i "testsrc=size=$size:rate=$rate" \
        -f lavfi -i sine=sample_rate=48000 -frames:v 3 -shortest \
        -metadata creation_time=2002-05-07T09:03:07Z -timecode "$timecode" \
        -c:v dvvideo -pix_fmt "$pixfmt" -c:a pcm_s16le -ac 2 -f avi "$outdir/$name.avi"
    "$encoder" --encode-dv "$outdir/$name.avi" "$outdir/$name.image"
    rm -f "$outdir/$name.avi"
}
clip ffmpeg-pal 720x576 25 yuv420p 10:20:30:12
clip ffmpeg-ntsc 720x480 30000/1001 yuv411p '10:20:30;12'
