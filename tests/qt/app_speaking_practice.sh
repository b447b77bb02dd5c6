#!/usr/bin/env bash
# The public speaking module in the real app, end to end against a development service with the
# demo account (whose seed holds VR practice record 1: three pitch slides):
#   landing page -> table of contents -> module 1 -> every tab (the lecture plays: two
#   screenshots apart it shows another frame) -> the questionnaire and its in-app form -> the
#   survey -> the VR practice page, which sends practice://create?recordid=1 -> the pre-VR panel
#   with the three slides now in the app's data folder, each a picture that decodes -> back out
#   of it -> the practice again, into the VR room and out with the viewer's close button -> the
#   page again -> the forum from the page's forum command -> back to the app's landing panel.
# Asserts on the engine's state, the requests the service saw and the slide files; leaves
# screenshots in the work folder.
# usage: app_speaking_practice.sh APP SERVICE SAMPLE-CONTENT WORK-FOLDER
set -euo pipefail
app=$1 service=$2 content=$3 work=$4
# shellcheck source=end_to_end_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/end_to_end_lib.sh"

prepare_work "$content"
# A VR room starts only where a microphone can record: one of the test's own, hearing silence.
start_test_microphone
start_service "$service" "$content" "$work/service" || fail "the service did not start"
# A viewer picked before, so that the VR room opens without the viewer scan.
echo '{ "name": "Standard viewer", "fieldOfView": 90, "eyeSeparation": 0.064 }' >"$work/app/viewer.json"

ps=Canvas/panelPS
entries=$ps/panelPSLanding/landingScrollView/landingScrollContentView/landingScrollContentViewImage
modules=$ps/panelTOC/TOCScrollView/TOCScrollContentView/TOCScrollContentViewImage
menu=$ps/mainMenu
lecture=$ps/panelVideoLecture
prevr=$ps/panelPreVR

# A tab of the module page, its page given time to load.
tab() {  # INDEX PANEL SHOT
  cat <<SCRIPT
tap $menu/mainMenuButton$1
wait-open $ps/$2 5
wait-closed Canvas/panelLoading 15
wait 2
screenshot $work/$3.png
SCRIPT
}

# Each back waits out the 2 s guard of the one before.
back() {
  cat <<SCRIPT
tap $ps/topBar/btnBack
wait 2.2
SCRIPT
}

cat >"$work/speaking.script" <<SCRIPT
$(sign_in_script)
wait 2
tap Canvas/panelLanding/publicSpeaking
wait-open $ps/panelPSLanding 10
wait 1
screenshot $work/landing.png
tap $entries/btnTOC
wait-open $ps/panelTOC 5
wait 1
screenshot $work/toc.png
tap $modules/btnModule1
wait-open $ps/panelModule 5
wait 1
expect-open $menu
screenshot $work/module.png
$(tab 2 panelLearningContent learning)
tap $menu/mainMenuButton3
wait-open $lecture 5
wait-closed Canvas/panelLoading 15
wait 1.5
screenshot $work/lecture-1.png
wait 2
screenshot $work/lecture-2.png
tap $lecture/VLVideoControls/VLBtnFastSpeed
wait 1
expect-picture $lecture/VLVideoControls/VLBtnFastSpeed btn_speed_3_on2
$(tab 4 panelExercise exercise)
$(tab 5 panelResource resources)
$(back)
expect-open $ps/panelModule
$(back)
expect-open $ps/panelTOC
$(back)
expect-open $ps/panelPSLanding
tap $entries/btnQuestionnaire
wait-open $ps/panelQuestionnaire 5
wait 1
screenshot $work/questionnaire.png
tap $ps/panelQuestionnaire/questionnaireContent/btnLink1
wait 3
screenshot $work/questionnaire-form.png
web-command webview close://form
wait 1
$(back)
tap $entries/btnSurvey
wait-open $ps/panelSurvey 5
wait 1
screenshot $work/survey.png
$(back)
tap $entries/btnVRPractice
wait-open $ps/panelVRPractice 5
wait 3
screenshot $work/vr-practice.png
web-command webview practice://create?recordid=1
wait-open $prevr 5
wait-closed Canvas/panelLoading 20
wait 1
wait-closed $prevr/preVRMessage 1
screenshot $work/prevr.png
tap $prevr/preVRBG/btnClosePreVR
wait-closed $prevr 5
wait 2
screenshot $work/vr-practice-again.png
web-command webview practice://create?recordid=1
wait-open $prevr 5
wait-closed Canvas/panelLoading 20
wait 1
tap $prevr/preVRBG/btnStartVR
wait 3.5
wait-open Environment/startPracticeButton 15
screenshot $work/vr-room.png
xr-close
wait-closed $prevr 5
wait 2
expect-open $ps/panelVRPractice
screenshot $work/vr-practice-after-vr.png
web-command webview forum://open
wait-open $ps/panelForum 5
wait 3
screenshot $work/forum.png
$(back)
expect-open $ps/panelPSLanding
tap $ps/topBar/btnBack
wait-open Canvas/panelLanding 5
wait 1
quit
SCRIPT
run_script speaking

log=$work/service/service.log
identity="lang=EN&deviceid=[^&]*&token=-&userid=1"
for doc in speaking.json speaking_questionnaire.php speaking_survey.php; do
  grep -q "^GET /service/$doc 200" "$log" || fail "the module did not fetch $doc"
done
grep -q "^GET /service/speaking/page.php?id=s1-content&$identity 200" "$log" ||
  fail "the learning content page was not loaded with the identity"
grep -q "^GET /media/video/speaking-lecture.mp4" "$log" || fail "the lecture video was not streamed"
cmp -s "$work/lecture-1.png" "$work/lecture-2.png" && fail "the lecture showed the same picture twice"
grep -q "^GET /site/speaking/vr_landing.php?$identity 200" "$log" || fail "no VR practice page"
grep -q "^GET /service/api/get_speak_vr_practice_record.php?recordid=1&$identity 200" "$log" ||
  fail "the practice record was not fetched"
grep -q "^GET /site/speaking/forum.php?$identity 200" "$log" || fail "no forum page"
for i in 0 1 2; do
  slide=$work/app/slide$i.jpg
  [ -s "$slide" ] || fail "slide $i is not in the data folder"
  ffmpeg -v error -i "$slide" -f null - || fail "slide $i does not decode"
done
[ ! -e "$work/app/slide3.jpg" ] || fail "a fourth slide for a record of three pages"
for png in landing toc module learning lecture-1 lecture-2 exercise resources questionnaire \
  questionnaire-form survey vr-practice prevr vr-practice-again vr-room vr-practice-after-vr forum; do
  is_png "$work/$png.png"
done
echo "public speaking end to end: ok (screenshots in $work)"
