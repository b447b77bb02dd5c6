#!/usr/bin/env bash
# The back key alone: signed in, into the interpreting module by taps and out of every panel
# with Escape (the pre-VR panel, My reports, a full-screen video, the lecture, a module's page,
# its home, the table of contents), each step checked by what is open and on top; under the
# loading panel of a slow reply, Escape only says "Still waiting…" and the list comes as asked;
# on the landing panel the app goes to the background and keeps running. Screenshots in
# WORK-FOLDER.
# usage: app_back_key.sh APP SERVICE SAMPLE-CONTENT WORK-FOLDER
set -euo pipefail
app=$1 service=$2 content=$3 work=$4
# shellcheck source=end_to_end_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/end_to_end_lib.sh"

prepare_work "$content"
start_service "$service" "$content" "$work/service" \
  --delay-reply /service/api/get_saved_record.php=6 || fail "the service did not start"
home=$m/panelModule
lecture=$m/panelVideoLecture
list=$practice/practiceScrollView/practiceScrollContentView/panelSavedRecording
reports=Canvas/panelReports/panelReportList

# Escape, then PANEL is open and on top, and WAS is not open.
back_to() {  # PANEL WAS
  cat <<SCRIPT
key Escape
wait-closed $2 5
wait 1
expect-visible $1
SCRIPT
}

cat >"$work/back.script" <<SCRIPT
$(to_interpreting_toc)
tap $modules/btnModule2
wait-open $home 5
wait 1
tap $m/mainMenu/mainMenuButton4
wait-open Canvas/panelLoading 5
key Escape
expect-text Canvas/panelLoading/label Still waiting…
screenshot $work/still-waiting.png
expect-open $practice
wait-closed Canvas/panelLoading 15
wait 1
tap $icons/btnVR
wait-open $m/panelPreVR 5
wait 1
screenshot $work/pre-vr.png
$(back_to $icons/btnVR $m/panelPreVR)
tap $icons/btnMyReports
wait-open $reports 5
wait 1
$(back_to $icons/btnMyReports $reports)
tap $icons/btnSavedRecording
wait-open $list/savedRecordingCell 15
wait 1
screenshot $work/saved-list.png
$(back_to $icons/btnSavedRecording $list)
tap $m/mainMenu/mainMenuButton3
wait-open $lecture 5
wait-closed Canvas/panelLoading 15
wait 1
tap $lecture/VLVideoControls/VLBtnFullscreen
wait-open $m/FSVideo 5
wait 1
screenshot $work/full-screen.png
$(back_to $lecture/VLVideoControls/VLBtnFullscreen $m/FSVideo)
tap $lecture/VLVideoControls/VLBtnFullscreen
wait-open $m/FSVideo 5
wait 1
tap $m/FSVideo
wait-closed $m/FSVideo 5
expect-visible $lecture/VLVideoControls/VLBtnFullscreen
$(back_to $home/moduleTitle $lecture)
screenshot $work/module-home.png
$(back_to $m/panelTOC/toogleLanguage/btnEnglish $home)
screenshot $work/toc.png
$(back_to Canvas/panelLanding/interpreting $m)
screenshot $work/landing.png
key Escape
wait 2
expect-open Canvas/panelLanding
tap Canvas/panelLanding/interpreting
wait-open $m/panelTOC 10
quit
SCRIPT
run_script back
grep -q "^ok .*  quit$" "$work/back.out" || fail "the app did not run on after going to the background"
for png in still-waiting pre-vr saved-list full-screen module-home toc landing; do is_png "$work/$png.png"; done
echo "back key: ok (screenshots in $work)"
