#!/usr/bin/env bash
# A gallery of every panel and state of the real app: drives it by its automation mode against
# a development service of its own (free port, demo account, the sample content), on a virtual
# display and a sound server of its own, in each language, and writes one PNG per screen and
# language with an index.html contact sheet (screens in order, languages side by side).
#   usage: tools/screens.sh [--out DIR] [--langs "EN TC SC"] [--serial]
#     --out DIR     where the gallery goes (default build/screens; an earlier gallery there is
#                   replaced)
#     --langs LIST  the languages, of EN, TC and SC (default all three)
#     --serial      one language after the other (by default side by side, each in a session
#                   of its own)
#   REHEARSE_BUILD  build tree with the app and the service (default build/app)
# Exits 1 naming the screen (and the language) that could not be reached; the app's logs are
# kept in DIR/work then.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

usage() { sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'; }
out=build/screens
langs=(EN TC SC)
serial=no
while [ $# -gt 0 ]; do
  case "$1" in
    --out) [ $# -ge 2 ] || { usage >&2; exit 2; }; out=$2; shift 2 ;;
    --serial) serial=yes; shift ;;
    --langs)
      [ $# -ge 2 ] || { usage >&2; exit 2; }
      read -ra langs <<<"$2"
      shift 2
      ;;
    -h | --help) usage; exit 0 ;;
    *) echo "screens: unknown argument $1" >&2; usage >&2; exit 2 ;;
  esac
done
[ ${#langs[@]} -gt 0 ] || { echo "screens: no language given" >&2; exit 2; }
for lang in "${langs[@]}"; do
  case "$lang" in EN | TC | SC) ;; *) echo "screens: unknown language $lang (EN, TC or SC)" >&2; exit 2 ;; esac
done

build=${REHEARSE_BUILD:-build/app}
app=$build/apps/rehearse/rehearse
service=$build/apps/rehearse-service/rehearse-service
content=build/sample
for exe in "$app" "$service"; do
  [ -x "$exe" ] || { echo "screens: $exe is not built (./dev build)" >&2; exit 1; }
done
[ -d "$content" ] || { echo "screens: no sample content in $content (./dev setup)" >&2; exit 1; }
speech=/usr/share/pocketsphinx/test/data/librivox/sense_and_sensibility_01_austen_64kb-0870.wav

mkdir -p "$out"
out=$(cd "$out" && pwd)
# Only what an earlier gallery left, whatever else DIR holds.
rm -rf "$out/index.html" "$out/work" "$out/EN" "$out/TC" "$out/SC"
# shellcheck source=../tests/qt/end_to_end_lib.sh
source tests/qt/end_to_end_lib.sh

# ---- screens ----------------------------------------------------------------------------------
# Each screen is one line of the run's list (NAME, group, caption) and one screenshot; the
# contact sheet shows them in the order of the first language's runs.
lang=
list=
shot() {  # NAME GROUP CAPTION
  printf '%s\t%s\t%s\n' "$1" "$2" "$3" >>"$list"
  echo "screenshot $out/$lang/$1.png"
}
# A page of the service in a web view, once its request was answered (FLAG made by
# when_requested before the run) and the loading panel is gone.
page_loaded() {  # FLAG
  cat <<SCRIPT
wait-file $1 30
wait-closed Canvas/panelLoading 20
wait 1.5
SCRIPT
}
settled() {
  cat <<SCRIPT
wait-closed Canvas/panelLoading 20
wait 1
SCRIPT
}

declare -A toggle=([EN]=btnEnglish [TC]=btnTraditional [SC]=btnSimplified)
declare -A slow_text=([EN]="Still waiting: this is taking longer than usual."
  [TC]="仍在等待，這比平常需時更長。" [SC]="仍在等待，这比平常需时更长。")
declare -A still_text=([EN]="Still waiting…" [TC]="仍在等待…" [SC]="仍在等待…")
home=$m/panelModule
nonvr=$practice/panelNonVR
prevr=$m/panelPreVR
reports=Canvas/panelReports
env=Environment
ps=Canvas/panelPS
ps_entries=$ps/panelPSLanding/landingScrollView/landingScrollContentView/landingScrollContentViewImage
ps_modules=$ps/panelTOC/TOCScrollView/TOCScrollContentView/TOCScrollContentViewImage
ps_prevr=$ps/panelPreVR

# The angles at which the head looks at a point of the scene straight ahead of the user.
look_at() {  # X Y Z
  python3 -c 'import math, sys; x, y, z = map(float, sys.argv[1:])
print("look %.2f %.2f" % (math.degrees(math.atan2(x, z)), math.degrees(math.atan2(-y, math.hypot(x, z)))))' "$@"
}

# The splash stands for a tenth of a second: its picture is the first frame's.
start_and_sign_in() {
  cat <<SCRIPT
expect-open Canvas
$(shot splash "Start" "Splash")
wait-open Canvas/panelSignIn 60
wait-closed Canvas/panelLoading 60
wait 1
$(shot signin "Start" "Sign-in")
type Canvas/panelSignIn/inputEmail demo@rehearse.test
type Canvas/panelSignIn/inputPassword not-the-password
tap Canvas/panelSignIn/buttonSignIn
wait-file $work/refused-$lang 20
wait 1
$(shot signin-refused "Start" "Sign-in refused (wrong password)")
type Canvas/panelSignIn/inputPassword rehearse-demo
tap Canvas/panelSignIn/buttonSignIn
wait-open Canvas/panelLanding 30
wait-closed Canvas/panelLoading 30
wait 2
$(shot landing "Start" "Landing")
tap Canvas/panelLanding/topBar/btnMenu
$(page_loaded "$work/menu-$lang")
$(shot menu "Start" "Menu (service page)")
web-command webview close://menu
wait 1
SCRIPT
}

# Module 2 of the interpreting module: its pages, the documents, the saved recordings, a non-VR
# practice from the ready overlay to its report, "My reports", the booth, the questionnaires
# and surveys; then the loading panel of a page that does not come, up to its stop offer.
interpreting() {
  cat <<SCRIPT
tap Canvas/panelLanding/interpreting
wait-open $m/panelTOC 10
wait 1
tap $m/panelTOC/toogleLanguage/${toggle[$lang]}
wait 1
$(shot i-toc "Interpreting" "Table of contents")
tap $modules/btnModule2
wait-open $home 5
wait 1
$(shot i-module "Interpreting" "Module 2 home")
tap $m/mainMenu/mainMenuButton2
$(page_loaded "$work/content-$lang")
$(shot i-learning "Interpreting" "Learning content (service page)")
tap $m/mainMenu/mainMenuButton3
wait-open $m/panelVideoLecture 5
wait-closed Canvas/panelLoading 15
wait 1.5
$(shot i-lecture "Interpreting" "Video lecture, playing")
$(to_practice_panel)
$(shot i-practice "Interpreting practice" "Practice panel")
tap $icons/btnIntro
wait-open $practice/panelIntro 5
$(settled)
$(shot i-intro "Interpreting practice" "Introduction video")
tap $m/topBar/btnBack
wait-open $icons 5
wait 1
tap $icons/btnGlossary
wait-open $practice/panelGlossary 5
$(settled)
wait 1
$(shot i-glossary "Interpreting practice" "Glossary (document)")
tap $m/topBar/btnBack
wait-open $icons 5
wait 1
tap $icons/btnAnswers
wait-open $practice/panelAnswers 5
$(settled)
wait 1
$(shot i-answers "Interpreting practice" "Answers (document)")
tap $m/topBar/btnBack
wait-open $icons 5
wait 1
tap $icons/btnSavedRecording
wait-open $cell 10
wait 1
$(shot i-saved "Interpreting practice" "Saved recordings")
tap $cell/btnPlay
wait-open $cell/btnStop 5
wait 1
$(shot i-saved-playing "Interpreting practice" "Saved recording playing")
tap $cell/btnStop
wait-open $cell/btnPlay 5
wait 0.5
tap $m/topBar/btnBack
wait-open $icons 5
wait 1
tap $icons/btnNonVR
wait-open $nonvr/panelNonVRReady 5
wait-closed Canvas/panelLoading 15
wait 1
$(shot i-ready "Non-VR practice" "Ready overlay")
tap $nonvr/panelNonVRReady/nonVRInstruction/btnStart
wait-closed $nonvr/panelNonVRReady 5
wait 2
$(shot i-running "Non-VR practice" "Practice running (recording)")
wait-open $nonvr/panelEndNonVR 30
wait 1
$(shot i-end "Non-VR practice" "End overlay")
tap $nonvr/panelEndNonVR/nonVREndInstruction/btnSave
wait-open Canvas/panelLoading 5
$(shot i-saving "Non-VR practice" "Saving (loading)")
wait-open $cell 90
wait-open $reports/panelReport 60
wait 1
$(shot i-report "Non-VR practice" "Practice report")
tap $reports/panelReport/btnCloseReport
wait-closed $reports/panelReport 5
wait-closed Canvas/panelLoading 30
wait 1
$(shot i-saved-after "Non-VR practice" "Saved recordings after the practice")
tap $m/topBar/btnBack
wait-open $icons 5
wait 1
tap $icons/btnMyReports
wait-open $reports/panelReportList 5
wait 1
$(shot i-my-reports "Non-VR practice" "My reports")
tap $reports/panelReportList/btnCloseList
wait-closed $reports/panelReportList 5
wait 1
tap $icons/btnVR
wait-open $prevr 5
wait 1
$(shot i-prevr "Interpreting booth" "Before VR")
look 0 0
tap $prevr/preVRBG/btnStartVR
wait 3.5
wait-open $env/startPracticeButton 15
wait 0.5
$(shot i-booth "Interpreting booth" "Booth, start button ahead")
$(look_at 1.5 0 2.4)
wait 0.5
$(shot i-booth-side "Interpreting booth" "Booth, looking right")
xr-close
wait-open $icons 10
wait 1
tap $m/mainMenu/mainMenuButton1
wait-open $m/panelTOC 5
wait 1
tap $modules/btnModule2
wait-open $home 5
wait 1
tap $home/btnQuestionnaire
wait-open $m/panelQuestionnaire 5
wait 1
$(shot i-questionnaires "Interpreting" "Questionnaires")
tap $m/panelQuestionnaire/questionnaireContent/btnLink1
$(page_loaded "$work/i-form-$lang")
$(shot i-questionnaire-form "Interpreting" "Questionnaire form (service page)")
web-command webview close://questionnaire
wait 1
tap $m/topBar/btnBack
wait-open $home 5
wait 1
tap $home/btnSurvey
wait-open $m/panelSurvey 5
wait 1
$(shot i-surveys "Interpreting" "Surveys")
tap $m/topBar/btnBack
wait-open $home 5
wait 1
tap $m/mainMenu/mainMenuButton5
wait-open Canvas/panelLoading 10
wait 0.5
$(shot loading "Waiting" "Loading a page")
wait-text Canvas/panelLoading/label ${slow_text[$lang]}
wait 0.5
$(shot loading-slow "Waiting" "Loading, taking longer than usual")
key Escape
wait-text Canvas/panelLoading/label ${still_text[$lang]}
wait 0.5
$(shot loading-still "Waiting" "“Still waiting…” after the back key")
wait-open Canvas/panelLoading/btnStopWaiting 40
wait 0.5
$(shot loading-stop "Waiting" "Offer to stop waiting")
tap Canvas/panelLoading/btnStopWaiting
wait-closed Canvas/panelLoading 5
wait 1
tap $m/mainMenu/mainMenuButton1
wait-open $m/panelTOC 5
wait 1
tap $m/topBar/btnBack
wait-open Canvas/panelLanding 5
wait 1
SCRIPT
}

# The public-speaking module: landing, contents, module 1's tabs, the questionnaire and its
# form, the survey, the VR practice page, the pre-VR panel, the room and the forum.
speaking() {
  cat <<SCRIPT
tap Canvas/panelLanding/publicSpeaking
wait-open $ps/panelPSLanding 10
wait 1
$(shot s-landing "Public speaking" "Module landing")
tap $ps_entries/btnTOC
wait-open $ps/panelTOC 5
wait 1
$(shot s-toc "Public speaking" "Table of contents")
tap $ps_modules/btnModule1
wait-open $ps/panelModule 5
wait 1
$(shot s-module "Public speaking" "Module 1 home")
tap $ps/mainMenu/mainMenuButton2
wait-open $ps/panelLearningContent 5
$(page_loaded "$work/s-content-$lang")
$(shot s-learning "Public speaking" "Learning content (service page)")
tap $ps/mainMenu/mainMenuButton3
wait-open $ps/panelVideoLecture 5
wait-closed Canvas/panelLoading 15
wait 1.5
$(shot s-lecture "Public speaking" "Video lecture, playing")
tap $ps/mainMenu/mainMenuButton4
wait-open $ps/panelExercise 5
$(settled)
wait 1
$(shot s-exercise "Public speaking" "Exercises")
tap $ps/mainMenu/mainMenuButton5
wait-open $ps/panelResource 5
$(settled)
wait 1
$(shot s-resources "Public speaking" "Resources")
tap $ps/topBar/btnBack
wait 2.2
tap $ps/topBar/btnBack
wait 2.2
tap $ps/topBar/btnBack
wait-open $ps/panelPSLanding 5
wait 2.2
tap $ps_entries/btnQuestionnaire
wait-open $ps/panelQuestionnaire 5
wait 1
$(shot s-questionnaires "Public speaking" "Questionnaires")
tap $ps/panelQuestionnaire/questionnaireContent/btnLink1
$(page_loaded "$work/s-form-$lang")
$(shot s-questionnaire-form "Public speaking" "Questionnaire form (service page)")
web-command webview close://form
wait 1
tap $ps/topBar/btnBack
wait-open $ps/panelPSLanding 5
wait 2.2
tap $ps_entries/btnSurvey
wait-open $ps/panelSurvey 5
wait 1
$(shot s-surveys "Public speaking" "Surveys")
tap $ps/topBar/btnBack
wait-open $ps/panelPSLanding 5
wait 2.2
tap $ps_entries/btnVRPractice
wait-open $ps/panelVRPractice 5
$(page_loaded "$work/s-vr-$lang")
$(shot s-vr-page "Public speaking" "VR practice (service page)")
web-command webview practice://create?recordid=1
wait-open $ps_prevr 5
wait-closed $ps_prevr/preVRBG/btnStartVR/greyed 20
wait-closed Canvas/panelLoading 20
wait 1
$(shot s-prevr "Speaking room" "Before VR, slides ready")
look 0 0
tap $ps_prevr/preVRBG/btnStartVR
wait 3.5
wait-open $env/startPracticeButton 15
wait-closed $env/panelLoading 10
wait 0.5
$(shot s-room "Speaking room" "Room, start button and slides")
$(look_at -1.5 0 2.4)
wait 0.5
$(shot s-room-side "Speaking room" "Room, looking left")
xr-close
wait-open $ps/panelVRPractice 10
wait 2
web-command webview forum://open
wait-open $ps/panelForum 5
$(page_loaded "$work/s-forum-$lang")
$(shot s-forum "Public speaking" "Forum (service page)")
# The module's back takes no second tap within 2 s of the one before, nor of the page opened.
wait 2.2
tap $ps/topBar/btnBack
wait-open $ps/panelPSLanding 5
wait 2.2
tap $ps/topBar/btnBack
wait-open Canvas/panelLanding 5
wait 1
SCRIPT
}

# The interpreting forum, which the first run's service held back; then a non-VR practice
# without any microphone: the problem message over Start.
forum_and_no_microphone() {
  cat <<SCRIPT
wait-open Canvas/panelLanding 60
wait-closed Canvas/panelLoading 30
wait 1
tap Canvas/panelLanding/interpreting
wait-open $m/panelTOC 10
wait 1
tap $modules/btnModule2
wait-open $home 5
wait 1
tap $m/mainMenu/mainMenuButton5
wait-open $m/panelForum 5
$(page_loaded "$work/i-forum-$lang")
$(shot i-forum "Interpreting" "Forum (service page)")
tap $m/topBar/btnBack
wait-open $home 5
wait 1
$(to_practice_panel)
tap $icons/btnNonVR
wait-open $nonvr/panelNonVRProblem 20
wait-closed Canvas/panelLoading 20
wait 1
$(shot no-microphone "Failures" "No microphone")
SCRIPT
}

# Sign-in with the service unreachable.
no_connection() {
  cat <<SCRIPT
$(sign_in_form_script)
wait-open Canvas/panelNoConnection 30
wait-closed Canvas/panelLoading 10
wait 1
$(shot no-connection "Failures" "Sign-in without a connection")
SCRIPT
}

# A recording left to upload, the service unreachable: the "not sent" message.
not_sent() {
  cat <<SCRIPT
wait-open Canvas/uploadProblemMsg 120
wait 1
$(shot not-sent "Failures" "Recording not sent")
SCRIPT
}

# ---- the runs -----------------------------------------------------------------------------------
# Runs one script of screens in the language; on a failure, names the first screen it did not
# reach and stops.
screens_run() {  # NAME SCRIPT-FUNCTION... (each function's lines, in turn)
  local name=$1 status=0 f
  shift
  list=$work/$name.screens
  : >"$list"
  mkdir -p "$out/$lang"
  { for f in "$@"; do "$f"; done; echo quit; } >"$work/$name.script"
  echo "== $name"
  run_app "$app" "$work/app" "$work/$name.script" "$work/$name.out" || status=$?
  [ $status -eq 0 ] && return 0
  local screen caption
  while IFS=$'\t' read -r screen _ caption; do
    [ -f "$out/$lang/$screen.png" ] && continue
    echo "screens: could not reach the screen \"$caption\" ($screen) in $lang:" >&2
    grep -m1 '^FAIL' "$work/$name.out" >&2 || tail -n 5 "$work/$name.out.err" >&2
    echo "screens: the app's output is in $work/$name.out and $work/$name.out.err" >&2
    exit 1
  done <"$list"
  grep -m1 '^FAIL' "$work/$name.out" >&2 || true
  fail "run $name ended with $status after its last screen; see $work/$name.out.err"
}

fresh_data() {  # LANG
  rm -rf "$work/app" && mkdir -p "$work/app"
  printf '{"language": "%s"}\n' "$1" >"$work/app/prefs.json"
  # A viewer picked before: the VR rooms open without the viewer scan.
  echo '{ "name": "Standard viewer", "fieldOfView": 90, "eyeSeparation": 0.064 }' >"$work/app/viewer.json"
}
signed_in_data() {  # LANG: the data folder the language's main run left
  rm -rf "$work/app" && cp -r "$work/data-$1" "$work/app"
}

# One language's runs, in a session of its own (display, sound server, microphone, service),
# so that the languages run side by side.
language() {  # LANG
  lang=$1
  work=$out/work/$lang
  trap end_session EXIT
  prepare_work "$content"
  start_test_microphone
  # The interpreting forum is held back past the loading panel's stop offer; no other page
  # waits.
  start_service "$service" "$content" "$work/service" --delay-reply /service/interpreting/forum.php=45 ||
    fail "the service did not start"
  fresh_data "$lang"
  when_requested "POST /service/api/login.php 401" "$work/refused-$lang"
  when_requested "GET /service/menu.php?" "$work/menu-$lang"
  when_requested "GET /service/interpreting/page.php?id=m2-content&" "$work/content-$lang"
  when_requested "GET /service/questionnaire.php?form=interpreting-questionnaire-1" "$work/i-form-$lang"
  when_requested "GET /service/speaking/page.php?id=s1-content&" "$work/s-content-$lang"
  when_requested "GET /service/questionnaire.php?form=speaking-questionnaire-1" "$work/s-form-$lang"
  when_requested "GET /site/speaking/vr_landing.php?" "$work/s-vr-$lang"
  when_requested "GET /site/speaking/forum.php?" "$work/s-forum-$lang"
  # The practice hears a spoken sentence, so that its report has words to show.
  [ ! -f "$speech" ] || feed_microphone "$speech" "$work/main-$lang.out.err" 1.0
  screens_run "main-$lang" start_and_sign_in interpreting speaking
  cp -r "$work/app" "$work/data-$lang"
  signed_in_data "$lang"
  stop_services
  session_pids=()
  start_service "$service" "$content" "$work/service" || fail "the service did not start again"
  when_requested "GET /service/interpreting/forum.php?module=2&" "$work/i-forum-$lang"
  PULSE_SERVER=unix:$work/no-sound-server/native screens_run "nomic-$lang" forum_and_no_microphone
  stop_services
  session_pids=()
  refuse_port || fail "no refusing port"
  origin=http://127.0.0.1:$refused_port
  fresh_data "$lang"
  screens_run "offline-$lang" no_connection
  signed_in_data "$lang"
  leave_vr_recording "$lang"
  screens_run "notsent-$lang" not_sent
}

started=$EPOCHREALTIME
mkdir -p "$out/work"
declare -A pids=()
for lang in "${langs[@]}"; do
  (language "$lang") >"$out/work/$lang.log" 2>&1 &
  pids[$lang]=$!
  [ "$serial" = no ] || wait "${pids[$lang]}" || true
done
failed=()
for lang in "${langs[@]}"; do
  wait "${pids[$lang]}" && continue
  failed+=("$lang")
  echo "screens: $lang failed:" >&2
  cat "$out/work/$lang.log" >&2
done
[ ${#failed[@]} -eq 0 ] || exit 1
first=$out/work/${langs[0]}
python3 tools/screens-index.py "$out" "$first/main-${langs[0]}.screens" "$first/nomic-${langs[0]}.screens" \
  "$first/offline-${langs[0]}.screens" "$first/notsent-${langs[0]}.screens" -- "${langs[@]}"
rm -rf "$out/work"
echo "screens: $(find "$out" -name '*.png' | wc -l) screenshots in $out, index $out/index.html" \
  "($(python3 -c "import sys; print(round(float(sys.argv[2]) - float(sys.argv[1])))" "$started" "$EPOCHREALTIME") s)"
