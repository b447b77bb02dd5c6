#!/usr/bin/env bash
# Frames of the real app as an interpreting VR practice starts: the recorder starts 0.2 s after
# the trigger and, with it, the transcription while recording, whose first stream loads the
# speech model on the recogniser's thread. The app on a virtual display runs one automation
# step per drawn frame from the trigger on; prints the longest gap between two frames over the
# first 300 frames and the app's peak resident memory.
#   REHEARSE_BUILD  build tree with the app and the service (default build/app)
set -euo pipefail
cd "$(dirname "$0")/../.."
# The end-to-end tests' sound server and microphone feed, over the shared session functions.
source tests/qt/end_to_end_lib.sh
bench_session practice_start_frames
mkdir -p "$work/app"
start_test_microphone
feed_microphone /usr/share/pocketsphinx/test/data/librivox/sense_and_sensibility_01_austen_64kb-0890.wav \
  "$work/frames.out.err"
start_service "$service" build/sample "$work/service" || fail "the service did not start"
echo '{ "name": "Standard viewer", "fieldOfView": 90, "eyeSeparation": 0.064 }' >"$work/app/viewer.json"

m=Canvas/panelInterpreting
{
  to_interpreting_toc
  cat <<SCRIPT
tap $m/panelTOC/scrollView/scrollContentView/scrollContentViewImage/btnModule2
wait 1
tap $m/mainMenu/mainMenuButton4
wait-open $m/panelPractice 5
wait-closed Canvas/panelLoading 10
wait 1
tap $m/panelPractice/practiceScrollView/practiceScrollContentView/panelPracticeIcons/btnVR
wait-open $m/panelPreVR 5
wait 1
look 0 0
tap $m/panelPreVR/preVRBG/btnStartVR
wait 3.5
wait-open Environment/startPracticeButton 15
wait 0.5
look 0.00 10.62
wait 0.2
expect-gaze Environment/startPracticeButton/button
trigger
SCRIPT
  for _ in $(seq 1 300); do echo "expect-open Environment"; done
  echo quit
} >"$work/frames.script"

run_app "$app" "$work/app" "$work/frames.script" "$work/frames.out" ||
  fail "the run failed: $(tail -3 "$work/frames.out")"
grep -q "START RECORDING" "$work/frames.out.err" || fail "the recording did not start"
awk '/expect-open Environment$/ { t = $2; if (n++) { if (t - last > worst) worst = t - last } else first = t; last = t }
     END { printf "%-52s %.0f ms (%d frames in %.1f s)\n", "longest frame after the trigger",
           worst * 1000, n, last - first }' \
  "$work/frames.out"
printf '%-52s %s MB\n' "peak resident memory" "$(( $(cat "$work/frames.out.rss") / 1024 ))"
