#!/usr/bin/env bash
# The legacy timed practice in the real app: --scene LegacyPracticeScene against a development
# service on a free loopback port, with the microphone and the output on a sound server of the
# test's own (a null source and a null sink: the answers are silence, recorded at the real
# rate). Key A starts the practice; the spoken voice track plays and pauses at each pause
# point of the service's timing list while the answer is recorded; then the scene's Upload
# button sends segment 0 to the legacy endpoint.
# Asserts on the files the app saved (one per segment, each decoding to its segment's whole
# seconds), on the requests the service saw and on what it stored; leaves screenshots in the
# work folder.
# usage: app_legacy_practice.sh APP SERVICE SAMPLE-CONTENT WORK-FOLDER
set -euo pipefail
app=$1 service=$2 content=$3 work=$4
# shellcheck source=end_to_end_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/end_to_end_lib.sh"
user=5f2b9c0d41a7e

prepare_work "$content"
pactl load-module module-null-source source_name=rehearse_test_input >/dev/null
pactl set-default-source rehearse_test_input
start_service "$service" "$content" "$work/service" || fail "the service did not start"

# What the service will send: one whole-seconds length per segment.
mapfile -t seconds < <(curl -sf "$origin/legacy/practiceScene.php" | python3 -c '
import json, sys
for segment in json.load(sys.stdin)["timeCode"]: print(int(segment["duration"]))')
[ ${#seconds[@]} -gt 0 ] || fail "the service sent no timing list"

# The start control is hidden while the practice runs and shown again after the last segment.
cat >"$work/legacy.script" <<SCRIPT
wait-open Canvas/startPracticeButton 30
# the timing list arrives
wait 2
screenshot $work/waiting.png
key A
wait 7
screenshot $work/recording.png
wait-open Canvas/startPracticeButton 60
tap Canvas/buttonUpload
wait-file $work/uploaded 30
screenshot $work/uploaded.png
quit
SCRIPT
when_requested "POST /legacy/uploadRecording.php" "$work/uploaded"
run_script legacy --scene LegacyPracticeScene --legacy-user-id=$user

log=$work/legacy.out.err
! grep "missing audio clip" "$log" || fail "the voice track is missing"
[ "$(grep -c "Start Record" "$log")" = ${#seconds[@]} ] ||
  fail "the track did not pause at each of the ${#seconds[@]} points"
[ "$(grep -c "Stop Record" "$log")" = ${#seconds[@]} ] || fail "not every segment ended"
for i in "${!seconds[@]}"; do
  file=$work/app/presentation$i.mp3
  [ -f "$file" ] || fail "segment $i was not saved as $file"
  samples=$(($(mpg123 -q -s "$file" | wc -c) / 2))
  [ "$samples" = $((seconds[i] * 44100)) ] ||
    fail "presentation$i.mp3 decodes to $samples samples, not ${seconds[i]} s at 44100 Hz"
done
[ ! -e "$work/app/presentation${#seconds[@]}.mp3" ] || fail "more files than segments"

grep -q "^GET /legacy/practiceScene.php 200" "$work/service/service.log" ||
  fail "the timing list was not fetched"
[ "$(requests "POST /legacy/uploadRecording.php 200")" = 1 ] || fail "expected one accepted upload"
cmp -s "$work/app/presentation0.mp3" "$work/service/legacy/upload/presentation0.mp3" ||
  fail "the service did not store segment 0 as the app saved it"
stored=$(python3 -c '
import sqlite3, sys
for user, file in sqlite3.connect(sys.argv[1]).execute("SELECT legacy_user, file FROM legacy_uploads"):
  print(user, file)' "$work/service/rehearse.sqlite")
[ "$stored" = "$user presentation0.mp3" ] || fail "the service recorded the uploads as: $stored"
for png in waiting recording uploaded; do is_png "$work/$png.png"; done
echo "legacy practice: ok (screenshots in $work)"
