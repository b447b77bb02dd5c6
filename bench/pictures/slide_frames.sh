#!/usr/bin/env bash
# Frames of the real app while a slide-sized picture (4096 x 4096, the largest decoded) comes
# in: the avatar of the landing panel is that picture, served by a development service on
# loopback, and the app on a virtual display runs one automation step per drawn frame after
# sign-in. Prints the longest gap between two frames over the 400 frames after the landing
# panel opens, against the same with the sample's small avatar.
#   REHEARSE_BUILD  build tree with the app and the service (default build/app)
set -euo pipefail
cd "$(dirname "$0")/../.."
source tools/app-session.sh
bench_session slide_frames

ffmpeg -hide_banner -loglevel error -nostdin -f lavfi -i "testsrc2=size=4096x4096" -frames:v 1 \
  -c:v png -f image2pipe - | content_with build/sample "$work/slide-content" media/pictures/avatar.png
{
  sign_in_script
  for _ in $(seq 1 400); do echo "expect-open Canvas/panelLanding"; done
  echo quit
} >"$work/frames.script"

# The longest gap between consecutive steps ("ok      1.234 s  expect-open ..."), in ms.
longest_frame() {
  awk '/expect-open Canvas\/panelLanding$/ { t = $2; if (n++ && t - last > worst) worst = t - last; last = t }
       END { printf "%.0f", worst * 1000 }' "$1"
}

for run in sample slide; do
  [ $run = sample ] && served=build/sample || served=$work/slide-content
  start_service "$service" "$served" "$work/$run-service"
  run_app "$app" "$work/$run-app" "$work/frames.script" "$work/$run.out" ||
    { echo "slide_frames: the $run run failed: $(tail -3 "$work/$run.out")"; exit 1; }
  printf '%-52s %s ms\n' "longest frame, $run avatar ($(stat -c %s "$served/media/pictures/avatar.png") bytes)" \
    "$(longest_frame "$work/$run.out")"
done
