#!/usr/bin/env bash
# A screen reader's run, through the AT-SPI bus alone (screen_reader.py): the sign-in panel's
# controls by role and name, the sign-in by setting the fields and pressing the button's
# action, the interpreting module opened, the table of contents read in EN, TC and SC; then in
# the VR demo room, what the gaze rests on, announced as the head turns. The session bus and
# the AT-SPI bus are the test's own.
# usage: app_screen_reader.sh APP SERVICE SAMPLE-CONTENT WORK-FOLDER
set -euo pipefail
app=$1 service=$2 content=$3 work=$4
# shellcheck source=end_to_end_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/end_to_end_lib.sh"

prepare_work "$content"
start_accessibility_bus || fail "no accessibility bus"
start_service "$service" "$content" "$work/service" || fail "the service did not start"

cat >"$work/reader.script" <<SCRIPT
wait-file $work/reader-done 240
quit
SCRIPT
/usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/screen_reader.py" "$work/reader.txt" "$work/reader-done" &
reader=$!
session_pids+=("$reader")
status=0
run_script reader || status=$?
wait "$reader" || status=$?
cat "$work/reader.txt"
[ $status -eq 0 ] || fail "the screen reader's run failed"
[ "$(requests "POST /service/api/login.php")" -ge 1 ] || fail "no sign-in request"

echo '{ "name": "Standard viewer", "fieldOfView": 90, "eyeSeparation": 0.064 }' >"$work/app/viewer.json"
cat >"$work/gaze.script" <<SCRIPT
wait 1
look 11.3 13.2
wait-file $work/gaze-read 60
look -11.3 13.2
wait-file $work/gaze-done 60
quit
SCRIPT
/usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/screen_reader.py" "$work/gaze.txt" "$work/gaze-done" \
  gaze "$work/gaze-read" &
reader=$!
session_pids+=("$reader")
run_script gaze --scene VRDemoScene || status=$?
wait "$reader" || status=$?
cat "$work/gaze.txt"
[ $status -eq 0 ] || fail "the screen reader's VR run failed"
echo "screen reader: ok"
