#!/usr/bin/env bash
# The two VR practices in the real app on a virtual display, driven by gaze (look, expect-gaze,
# trigger) as a user in a viewer would, with a microphone of the test's own (a pipe source on a
# sound server the test starts, fed a spoken sentence once the recorder starts).
#   Interpreting, against a development service with the demo account: module 2, practice, the
#   VR icon, the pre-VR panel's start -> the booth, the head turned right, the viewer closed ->
#   the booth again, its start button ahead -> a practice that
#   plays the source and records, looking down at the camera surface (which shows the "no
#   camera" picture on a desktop without one) -> the end panel, save and exit -> back in the
#   panels the recording is transcribed and uploaded, the saved-recordings list shows it and
#   the report (with its note-taking share) opens over it; then, in a second run, the booth, a
#   practice, its end panel and its report in TC and SC.
#   Public speaking, against the same service: a record the service does not have greys the
#   pre-VR start, which refuses the tap; the VR practice page creates the demo seed's
#   practice record -> the pre-VR panel while its slides download -> the room -> the next slide
#   -> a talk of some 20 s spoken into the microphone looking at the audience, stopped by the
#   stop button (the file ends there) -> save and exit -> back on the page the recording is
#   transcribed and uploaded with the record's id, the talk's report opens over the page (its
#   length the talk's, with an audience share), and the page comes back at its Close.
# Asserts on the service's copies of both recordings and their transcripts; leaves screenshots
# of the booth, the look down, the end panel, the list, the two monitors, their end panel and
# the page after the upload.
# usage: app_vr_practice.sh APP SERVICE SAMPLE-CONTENT WORK-FOLDER
set -euo pipefail
app=$1 service=$2 content=$3 work=$4
speech=/usr/share/pocketsphinx/test/data/librivox/sense_and_sensibility_01_austen_64kb-0890.wav
sentence="unless to be rather cold hearted and rather selfish is to be ill disposed"
# shellcheck source=end_to_end_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/end_to_end_lib.sh"
[ -f "$speech" ] || fail "no spoken sentence at $speech"

prepare_work "$content"
echo '{ "name": "Standard viewer", "fieldOfView": 90, "eyeSeparation": 0.064 }' >"$work/app/viewer.json"
start_test_microphone
feed_microphone "$speech" "$work/interpreting.out.err"
interpreting_feeder=${session_pids[-1]}
start_service "$service" "$content" "$work/service" || fail "the service did not start"

prevr=$m/panelPreVR
env=Environment

# The angles at which the head looks at a point of the scene straight ahead of the user.
look_at() {  # X Y Z
  python3 -c 'import math, sys; x, y, z = map(float, sys.argv[1:])
print("look %.2f %.2f" % (math.degrees(math.atan2(x, z)), math.degrees(math.atan2(-y, math.hypot(x, z)))))' "$@"
}

# From the table of contents into module 2's booth, ready: the room turned, the start shown.
to_booth() {
  cat <<SCRIPT
tap $modules/btnModule2
wait 1
$(to_practice_panel)
tap $icons/btnVR
wait-open $prevr 5
wait 1
look 0 0
tap $prevr/preVRBG/btnStartVR
# The room turns to where the user looks 3 s in; looking around before then would turn it
# to that direction instead.
wait 3.5
wait-open $env/startPracticeButton 15
wait 0.5
SCRIPT
}

# Looks at the start button, starts the practice and looks down at the camera surface.
start_and_look_down() {
  cat <<SCRIPT
$(look_at 0 -0.45 2.4)
wait 0.2
expect-gaze $env/startPracticeButton/button
trigger
wait 1
look 0 60
wait 0.3
SCRIPT
}

# In another language: the booth with its start button, a practice and its end panel, saved;
# back in the panels its report in that language, closed by its Close.
booth_in_language() {  # BUTTON CODE
  cat <<SCRIPT
tap $m/panelTOC/toogleLanguage/$1
wait 1
$(to_booth)
screenshot $work/booth-start-$2.png
$(start_and_look_down)
screenshot $work/booth-look-down-$2.png
wait 1
look 0 0
wait-open $env/panelEndRecording 15
wait 0.5
screenshot $work/booth-end-$2.png
$(look_at 0 -0.25 2.45)
wait 0.2
expect-gaze $env/panelEndRecording/save/button
trigger
wait-open $icons 60
wait-closed Canvas/panelLoading 30
wait-open Canvas/panelReports/panelReport 30
wait 1
screenshot $work/booth-report-$2.png
tap Canvas/panelReports/panelReport/btnCloseReport
wait-closed Canvas/panelReports/panelReport 5
wait 1
tap $m/mainMenu/mainMenuButton1
wait-open $m/panelTOC 5
wait 1
SCRIPT
}

# The booth entered, the head turned 50 degrees right and the viewer closed: the next visit
# starts facing ahead, so its room turns the start button (and the hall with it) to the front.
cat >"$work/interpreting.script" <<SCRIPT
$(to_interpreting_toc)
$(to_booth)
look 50 0
wait 0.3
screenshot $work/booth-turned-right.png
xr-close
wait-open $icons 10
wait 1
tap $icons/btnVR
wait-open $prevr 5
wait 1
tap $prevr/preVRBG/btnStartVR
wait 3.5
wait-open $env/startPracticeButton 15
wait 0.5
screenshot $work/booth-start.png
$(start_and_look_down)
expect-open $env/phoneCameraScreen
expect-picture $env/phoneCameraScreen vr/noCamera
screenshot $work/booth-look-down.png
look 0 0
wait 0.3
wait-closed $env/phoneCameraScreen 1
wait-open $env/panelEndRecording 15
wait 0.5
screenshot $work/booth-end.png
$(look_at 0 -0.25 2.45)
wait 0.2
expect-gaze $env/panelEndRecording/save/button
trigger
wait-open $cell 60
wait-closed Canvas/panelLoading 30
wait 1
screenshot $work/list.png
wait-open Canvas/panelReports/panelReport 30
wait 1
screenshot $work/booth-report.png
quit
SCRIPT
run_script interpreting

slog=$work/service/service.log
grep -q "^GET /media/audio/vr-1.mp3 200" "$slog" || fail "the voice track was not fetched"
[ "$(requests "POST /service/api/upload_audio.php 200")" = 1 ] || fail "expected one accepted upload"
read -r file transcript vrmode < <(python3 -c '
import sqlite3, sys
row = sqlite3.connect(sys.argv[1]).execute(
    "SELECT file, transcript, vrmode FROM recordings ORDER BY id DESC LIMIT 1").fetchone()
print(row[0], row[1].replace(" ", "_").replace("\n", "_") or "-", row[2])' "$work/service/rehearse.sqlite")
stored=$work/service/recordings/$file
[ -f "$stored" ] || fail "the service did not keep the upload ($file)"
cmp -s "$stored" "$work/app/presentation0.mp3" || fail "the upload is not the app's presentation0.mp3"
[ "$vrmode" = no ] || fail "vrmode was $vrmode"
seconds=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$stored")
python3 -c 'import sys; sys.exit(abs(float(sys.argv[1]) - 6) > 0.5)' "$seconds" ||
  fail "the recording lasts $seconds s, not the voice track's whole 6 s"
read -r hit total < <(words_heard "${transcript//_/ }" "$sentence")
echo "transcript: ${transcript//_/ } ($hit of $total words of the sentence)"
[ $((hit * 2)) -ge "$total" ] || fail "the transcript holds $hit of the sentence's $total words"
grep -q '"pendingUploadAudio": "NO"' "$work/app/prefs.json" || fail "the pending upload did not end NO"
grep -q "presentation0.txt belongs to presentation0.mp3; it is not transcribed again" \
  "$work/interpreting.out.err" || fail "the upload did not take the transcript made in the booth"
# The report over the list is of the recording that went and of the words that went with it.
is_png "$work/booth-report.png"
python3 - "$work/app/reports" "$seconds" "${transcript//_/ }" <<'PY' || fail "the booth's report is not of its upload"
import glob, json, sys
folder, seconds, transcript = sys.argv[1], float(sys.argv[2]), sys.argv[3]
report = json.load(open(sorted(glob.glob(folder + "/*.json"))[-1]))
words = report.get("words", {}).get("words")
print("report: %s, %.2f s, %s words; the upload %.2f s, %d words" %
      (report["kind"], report["length"], words, seconds, len(transcript.split())))
sys.exit(report["kind"] != "interpreting-vr" or abs(report["length"] - seconds) > 0.1 or
         words != len(transcript.split()))
PY
# Looking down at the camera surface counts as notes.
python3 - "$work/app/reports" <<'PY' || fail "the booth's report has no note-taking share"
import glob, json, sys
report = json.load(open(sorted(glob.glob(sys.argv[1] + "/*.json"))[-1]))
shares = {s["region"]: s["share"] for s in report.get("gaze", {}).get("shares", [])}
print("booth gaze:", shares)
sys.exit(not (0 < shares.get("notes", 0) < 1 and "stage" in shares))
PY

# The stored sign-in opens the landing panel at once.
cat >"$work/languages.script" <<SCRIPT
wait-open Canvas/panelLanding 30
wait-closed Canvas/panelLoading 30
wait 2
tap Canvas/panelLanding/interpreting
wait-open $m/panelTOC 10
wait 1
$(booth_in_language btnTraditional tc)
$(booth_in_language btnSimplified sc)
quit
SCRIPT
run_script languages

# Public speaking, from the VR practice page: the demo seed's record 1 (three pitch slides in
# the business room) is created there, its slides come in behind the pre-VR panel, and the
# room's recording, spoken into the microphone, goes back through the page's upload.
kill "$interpreting_feeder"  # the pipe source takes the next writer
feed_microphone "$speech" "$work/speaking.out.err"
ps=Canvas/panelPS
entries=$ps/panelPSLanding/landingScrollView/landingScrollContentView/landingScrollContentViewImage
psprevr=$ps/panelPreVR
cat >"$work/speaking.script" <<SCRIPT
wait-open Canvas/panelLanding 30
wait-closed Canvas/panelLoading 30
wait 2
tap Canvas/panelLanding/publicSpeaking
wait-open $ps/panelPSLanding 10
wait 1
tap $entries/btnVRPractice
wait-open $ps/panelVRPractice 5
wait 3
web-command webview practice://create?recordid=999
wait-open $psprevr/preVRMessage 10
wait 2
expect-open $psprevr/preVRBG/btnStartVR/greyed
screenshot $work/prevr-unusable.png
tap $psprevr/preVRBG/btnStartVR
wait 1
expect-text $psprevr/preVRMessage The practice could not be prepared. Check your connection and create it again.
expect-open $psprevr/preVRBG/btnStartVR/greyed
tap $psprevr/preVRBG/btnClosePreVR
wait-closed $psprevr 5
wait 1
web-command webview practice://create?recordid=1
wait-open $psprevr 5
wait-closed $psprevr/preVRBG/btnStartVR/greyed 20
wait-closed Canvas/panelLoading 20
wait 1
look 0 0
tap $psprevr/preVRBG/btnStartVR
wait 3.5
wait-open $env/startPracticeButton 15
wait-closed $env/panelLoading 10
expect-picture $env/monitors/monitor1 file://$work/app/slide0.jpg
$(look_at 1.0 -0.55 2.4)
wait 0.2
expect-gaze $env/slideButtons/btnNext/button
trigger
wait 0.5
expect-picture $env/monitors/monitor2 file://$work/app/slide1.jpg
look 0 0
wait 0.2
screenshot $work/monitors.png
$(look_at 0 -0.55 2.3)
wait 0.2
expect-gaze $env/startPracticeButton/button
trigger
wait 0.5
look 0 8
wait 19
expect-open $env/slideButtons/btnStop
expect-open $env/recordingIndicator
screenshot $work/monitors-recording.png
$(look_at 0 -0.55 2.4)
wait 0.2
expect-gaze $env/slideButtons/btnStop/button
trigger
wait-open $env/panelEndRecording 5
wait 0.5
screenshot $work/monitors-end.png
$(look_at 0 -0.25 2.15)
wait 0.2
expect-gaze $env/panelEndRecording/save/button
trigger
wait 1.5
wait-closed Canvas/panelLoading 60
wait-open Canvas/panelReports/panelReport 30
# The page reloads behind the report once the upload is in, its loading panel over both until
# the page is there: on a busy machine that can be after the report opened.
wait-file $work/page-reloaded 30
wait-closed Canvas/panelLoading 20
wait 1
expect-open $ps/panelVRPractice
screenshot $work/speaking-report.png
tap Canvas/panelReports/panelReport/btnCloseReport
wait-closed Canvas/panelReports/panelReport 5
wait 2
screenshot $work/speaking-page-after-upload.png
quit
SCRIPT
when_requested "GET /site/speaking/vr_landing.php" "$work/page-reloaded" 2
run_script speaking

[ "$(requests "POST /site/api/upload_speaking_audio.php 200")" = 1 ] ||
  fail "expected one accepted public-speaking upload"
[ "$(requests "GET /site/speaking/vr_landing.php?[^ ]*")" -ge 2 ] ||
  fail "the VR practice page was not reloaded after the upload"
read -r file transcript practice < <(python3 -c '
import sqlite3, sys
row = sqlite3.connect(sys.argv[1]).execute(
    "SELECT file, transcript, practice_id FROM recordings WHERE category = ? "
    "ORDER BY id DESC LIMIT 1", ("publicspeaking",)).fetchone()
print(row[0], row[1].replace(" ", "_").replace("\n", "_") or "-", row[2])' "$work/service/rehearse.sqlite")
stored=$work/service/recordings/$file
[ -f "$stored" ] || fail "the service did not keep the public-speaking upload ($file)"
cmp -s "$stored" "$work/app/presentation0.mp3" || fail "the upload is not the room's presentation0.mp3"
[ "$practice" = 1 ] || fail "the upload names practice record $practice, not 1"
[ "$(ffprobe -v error -show_entries format=format_name -of csv=p=0 "$stored")" = mp3 ] ||
  fail "the public-speaking upload does not decode as MP3"
# Stopped some 20 s after the start: the file ends at the stop, not at the planned length, and
# the report shown on return covers it and the audience the speaker looked at.
seconds=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$stored")
echo "public-speaking recording: $seconds s"
python3 -c 'import sys; sys.exit(not 18 <= float(sys.argv[1]) <= 22)' "$seconds" ||
  fail "the public-speaking recording lasts $seconds s, not the talk up to the stop"
python3 - "$work/app/reports" "$seconds" <<'PY' || fail "the talk's report is not of the talk"
import glob, json, sys
report = json.load(open(sorted(glob.glob(sys.argv[1] + "/*.json"))[-1]))
shares = {s["region"]: s["share"] for s in report.get("gaze", {}).get("shares", [])}
print("talk report: %s, %.2f s, gaze %s, voice %s" %
      (report["kind"], report["length"], shares, report.get("voice")))
sys.exit(report["kind"] != "speaking-vr" or abs(report["length"] - float(sys.argv[2])) > 0.1 or
         shares.get("audience", 0) < 0.5)
PY
read -r hit total < <(words_heard "${transcript//_/ }" "$sentence")
echo "public-speaking transcript: ${transcript//_/ } ($hit of $total words of the sentence)"
[ $((hit * 2)) -ge "$total" ] || fail "the transcript holds $hit of the sentence's $total words"
python3 - "$work/app/prefs.json" <<'PY' || fail "the exit values did not end empty with PSVRID 1"
import json, sys
prefs = json.load(open(sys.argv[1]))
sys.exit(not (prefs.get("PSVRExitAction") == "" and prefs.get("PSVRQuitAction") == "" and
              prefs.get("PSVRID") == 1))
PY

for png in booth-turned-right booth-start booth-look-down booth-end list prevr-unusable monitors \
  monitors-recording monitors-end speaking-report \
  speaking-page-after-upload; do is_png "$work/$png.png"; done
for code in tc sc; do
  for png in booth-start booth-look-down booth-end booth-report; do is_png "$work/$png-$code.png"; done
done
echo "VR practices: ok (screenshots in $work)"
