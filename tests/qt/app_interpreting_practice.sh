#!/usr/bin/env bash
# The interpreting module's players, practice panel and saved recordings in the real app, end to
# end against a development service with the demo account (whose seed holds one saved recording
# of module 2, exercise 1, elementary):
#   module 2 -> the video lecture plays (two screenshots apart it shows another frame), fast
#   speed, full screen on landscape -> the practice panel, every available exercise and level
#   button -> the introduction video -> the saved recordings: the seed recording listed, played,
#   shared to the forum -> the pre-VR panel opened and started: the VR booth comes up with its
#   start button, and the viewer's close control leads back to the practice panel -> the
#   practice panel, list and pre-VR panel in TC and SC -> delete with confirmation.
# Asserts on the engine's state, the requests the service saw and the service's database;
# leaves screenshots in the work folder.
# usage: app_interpreting_practice.sh APP SERVICE SAMPLE-CONTENT WORK-FOLDER
set -euo pipefail
app=$1 service=$2 content=$3 work=$4
# shellcheck source=end_to_end_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/end_to_end_lib.sh"

prepare_work "$content"
# A VR room starts only where a microphone can record: one of the test's own, hearing silence.
start_test_microphone
# A viewer picked earlier: the VR scene goes straight into XR without the viewer scan.
echo '{ "name": "Standard viewer", "fieldOfView": 90, "eyeSeparation": 0.064 }' >"$work/app/viewer.json"
start_service "$service" "$content" "$work/service" || fail "the service did not start"

lecture=$m/panelVideoLecture
choice=$practice/practiceChoice
prevr=$m/panelPreVR

# From the table of contents to module 2's practice panel, in the language chosen there.
to_practice() {
  cat <<SCRIPT
tap $modules/btnModule2
wait 1
$(to_practice_panel)
SCRIPT
}

# The practice panel, the list and the pre-VR panel in one language, then back to the TOC.
in_language() {  # BUTTON CODE
  cat <<SCRIPT
tap $m/panelTOC/toogleLanguage/$1
wait 1
$(to_practice)
screenshot $work/practice-$2.png
tap $icons/btnSavedRecording
wait-open $cell 10
wait 1
screenshot $work/list-$2.png
tap $m/topBar/btnBack
wait 1
tap $icons/btnVR
wait-open $prevr 5
wait 1
screenshot $work/prevr-$2.png
tap $prevr/preVRBG/btnClosePreVR
wait-closed $prevr 5
wait 1
tap $m/topBar/btnBack
wait 1
tap $m/topBar/btnBack
wait-open $m/panelTOC 5
wait 1
SCRIPT
}

cat >"$work/practice.script" <<SCRIPT
$(to_interpreting_toc)
$(to_module2_lecture "$work/lecture")
tap $lecture/VLVideoControls/VLBtnFastSpeed
wait 1
screenshot $work/lecture-fast.png
orientation landscape-right
wait 1
expect-open $m/FSVideo
screenshot $work/lecture-fullscreen.png
orientation portrait
wait 1
tap $m/topBar/btnBack
wait 1
expect-open $m/panelModule
$(to_practice_panel)
screenshot $work/practice-en.png
tap $choice/btnEx2
wait 1
tap $choice/btnEx1
wait 1
tap $choice/btnAdvanced
wait 1
tap $choice/btnEx3
wait 1
tap $choice/btnEx1
wait 1
tap $choice/btnElementary
wait-closed Canvas/panelLoading 10
wait 1
tap $icons/btnIntro
wait-open $practice/panelIntro 5
wait-closed Canvas/panelLoading 15
wait 1.5
screenshot $work/intro.png
tap $m/topBar/btnBack
wait 1
expect-open $icons
tap $icons/btnSavedRecording
wait-open $cell 10
wait 1
screenshot $work/list-en.png
tap $cell/btnPlay
wait 1
expect-open $cell/btnStop
screenshot $work/list-playing.png
tap $cell/btnStop
wait 1
tap $cell/btnForum
wait-open $m/panelForum 10
wait 2
screenshot $work/forum-shared.png
tap $m/topBar/btnBack
wait 1
$(to_practice_panel)
tap $icons/btnVR
wait-open $prevr 5
wait 1
screenshot $work/prevr-en.png
tap $prevr/preVRBG/btnStartVR
wait 3.5
wait-open Environment/startPracticeButton 15
xr-close
wait-open $icons 5
wait 1
wait-closed $prevr 1
tap $m/topBar/btnBack
wait 1
tap $m/topBar/btnBack
wait-open $m/panelTOC 5
wait 1
$(in_language btnTraditional tc)
$(in_language btnSimplified sc)
tap $m/panelTOC/toogleLanguage/btnEnglish
wait 1
$(to_practice)
tap $icons/btnSavedRecording
wait-open $cell 10
wait 1
tap $cell/btnDelete
wait-open $practice/panelRemoveRecording 5
wait 1
screenshot $work/delete-confirm.png
tap $practice/panelRemoveRecording/removeRecordingBG/btnConfirmRemove
wait-open $list/noSavedRecordingMsg 10
wait 1
expect-text $list/noSavedRecordingMsg There is no recording for this exercise
screenshot $work/list-empty.png
quit
SCRIPT
run_script practice

log=$work/service/service.log
identity="lang=EN&deviceid=[^&]*&token=-&userid=1"
grep -q "^GET /media/video/lecture.mp4" "$log" || fail "the lecture video was not streamed"
grep -q "^GET /media/video/intro.mp4" "$log" || fail "the introduction video was not streamed"
cmp -s "$work/lecture-1.png" "$work/lecture-2.png" && fail "the lecture showed the same picture twice"
[ "$(requests "POST /service/api/get_saved_record.php")" -ge 8 ] ||
  fail "the practice buttons should ask for the saved recordings each time they are computed"
grep -q "^GET /service/recordings/" "$log" || fail "the saved recording was not fetched to play"
grep -q "^POST /service/api/interpreting_share_to_forum.php 200" "$log" || fail "no forum share"
grep -q "^GET /service/interpreting/forum.php?module=2&$identity 200" "$log" ||
  fail "the forum page did not open after the share"
grep -q "^POST /service/api/delete_saved_record.php 200" "$log" || fail "no delete request"
grep -q "XR stopped." "$work/practice.out.err" || fail "the VR booth was not left through XR's close"
recordings=$(python3 -c 'import sqlite3,sys; print(sqlite3.connect(sys.argv[1]).execute("select count(*) from recordings").fetchone()[0])' "$work/service/rehearse.sqlite")
[ "$recordings" = 0 ] || fail "the service still holds $recordings recordings after the delete"
for png in lecture-1 lecture-2 lecture-fast lecture-fullscreen practice-en practice-tc practice-sc \
  intro list-en list-tc list-sc list-playing forum-shared prevr-en prevr-tc prevr-sc delete-confirm \
  list-empty; do
  is_png "$work/$png.png"
done
echo "interpreting practice end to end: ok (screenshots in $work)"
