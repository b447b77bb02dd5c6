#!/usr/bin/env bash
# Makes the videos that ship with the app into OUTPUT-FOLDER/<path>.mp4: for now the VR demo's
# clip (videos/demo), a moving test pattern with a label, silent, 320 x 180 at 15 frames per
# second, so the demo plays a video with no service to stream one from.
#
#   tools/make-videos.sh OUTPUT-FOLDER
set -euo pipefail
out=${1:?usage: make-videos.sh OUTPUT-FOLDER}
mkdir -p "$out/videos"

ff() { ffmpeg -hide_banner -loglevel error -nostdin -y "$@"; }
font=$(fc-match -f '%{file}' 'DejaVu Sans' 2>/dev/null || true)
label=""
if [ -n "$font" ] && [ -f "$font" ]; then
  label=",drawtext=fontfile=$font:text='Demo video':fontsize=22:fontcolor=white:x=(w-text_w)/2:y=h-text_h-12"
fi
ff -f lavfi -i "testsrc2=size=320x180:rate=15:duration=6" -vf "format=yuv420p$label" -an \
  -c:v libx264 -preset ultrafast -crf 30 -movflags +faststart "$out/videos/demo.mp4"
