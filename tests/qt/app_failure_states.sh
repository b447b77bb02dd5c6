#!/usr/bin/env bash
# The states where something the student needs is not there, in the real window, each in EN, TC
# and SC: a sign-in without a connection, the non-VR practice without a microphone, its source
# video that cannot be played, and a page that does not come. For each, the message is open,
# wholly on the screen and on top (expect-visible), still so some seconds later, and goes only
# when the user acts on it. Screenshots of each state in each language are left in WORK-FOLDER.
# The states share nothing, so one run may take a few of them (STATE: signin-offline,
# no-microphone, video-failed, stalled-page; all by default) and runs side by side take the rest.
# usage: app_failure_states.sh APP SERVICE SAMPLE-CONTENT WORK-FOLDER [STATE…]
set -euo pipefail
app=$1 service=$2 content=$3 work=$4
shift 4
states=("$@")
[ ${#states[@]} -gt 0 ] || states=(signin-offline no-microphone video-failed stalled-page)
# shellcheck source=end_to_end_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/end_to_end_lib.sh"

prepare_work "$content"
nonvr=$practice/panelNonVR
problem=$nonvr/panelNonVRProblem
stop=Canvas/panelLoading/btnStopWaiting
langs=(EN TC SC)
declare -A button=([EN]=btnEnglish [TC]=btnTraditional [SC]=btnSimplified)
declare -A no_mic=(
  [EN]="No microphone can be used, so nothing would be recorded. Connect one, or allow the app to use the microphone, then try again."
  [TC]="無法使用麥克風，所以不能錄音。請連接麥克風，或允許本應用程式使用麥克風，然後再試。"
  [SC]="无法使用麦克风，所以不能录音。请连接麦克风，或允许本应用使用麦克风，然后再试。")
declare -A no_video=(
  [EN]="The video could not be loaded. Check your connection and try again."
  [TC]="影片未能載入。請檢查網絡連線，然後再試。"
  [SC]="视频未能加载。请检查网络连接，然后再试。")
declare -A stop_text=([EN]="Stop waiting" [TC]="停止等待" [SC]="停止等待")

# The message MESSAGE is seen now and still after a while; a screenshot NAME shows it.
seen_and_kept() {  # MESSAGE NAME
  cat <<SCRIPT
expect-visible $1
wait 5
expect-visible $1
screenshot $work/$2.png
SCRIPT
}

# ---- the states, one function each: the script lines for one language ------------------------

# Sign-in with the service unreachable: the no-connection notice in the stored language; its OK
# returns to the form as typed.
signin_offline() {  # LANG
  cat <<SCRIPT
$(sign_in_form_script)
wait-open Canvas/panelNoConnection 20
wait-closed Canvas/panelLoading 5
expect-picture Canvas/panelNoConnection/panelNoConnectionBG $1/noInternet
$(seen_and_kept Canvas/panelNoConnection/panelNoConnectionBG "signin-offline-$1")
tap Canvas/panelNoConnection/panelNoConnectionBG/buttonOK
wait-closed Canvas/panelNoConnection 5
expect-visible Canvas/panelSignIn/buttonSignIn
expect-text Canvas/panelSignIn/inputEmail demo@rehearse.test
SCRIPT
}

# From the table of contents, in LANG, to the non-VR practice of module 2.
to_nonvr() {  # LANG
  cat <<SCRIPT
tap $m/panelTOC/toogleLanguage/${button[$1]}
wait 1
tap $modules/btnModule2
wait 1
$(to_practice_panel)
tap $icons/btnNonVR
wait-open $problem 20
SCRIPT
}

# The practice that cannot start (TEXTS names the array of the expected words): the message
# stays over Start until Cancel, which leads back to the practice icons.
practice_problem() {  # LANG TEXTS NAME
  local -n texts=$2
  cat <<SCRIPT
$(to_nonvr "$1")
wait-closed Canvas/panelLoading 20
wait 1
expect-text $problem/problemText ${texts[$1]}
$(seen_and_kept $problem "$3-$1")
tap $problem/btnCancelProblem
wait-open $icons 5
wait 1
tap $m/mainMenu/mainMenuButton1
wait-open $m/panelTOC 5
wait 1
SCRIPT
}
no_microphone() { practice_problem "$1" no_mic no-microphone; }
video_failed() { practice_problem "$1" no_video video-failed; }

# The module's forum page does not come: after half a minute the loading panel offers to stop
# waiting, which leads back to the forum's panel with no page over it.
stalled_page() {  # LANG
  cat <<SCRIPT
tap $m/panelTOC/toogleLanguage/${button[$1]}
wait 1
tap $modules/btnModule2
wait 1
tap $m/mainMenu/mainMenuButton5
wait-open Canvas/panelLoading 10
wait-open $stop 40
expect-text $stop/label ${stop_text[$1]}
$(seen_and_kept $stop "stalled-page-$1")
tap $stop
wait-closed Canvas/panelLoading 5
expect-visible $m/topBar/btnBack
tap $m/mainMenu/mainMenuButton1
wait-open $m/panelTOC 5
wait 1
SCRIPT
}

# ---- the runs ----------------------------------------------------------------------------------

# Sign-in: a service that was started and stopped leaves its port closed; a data folder per
# language holds only the language chosen in an earlier session.
run_signin_offline() {
  start_service "$service" "$content" "$work/gone-service" || fail "the service did not start"
  stop_services
  session_pids=()
  for lang in "${langs[@]}"; do
    rm -rf "$work/app" && mkdir -p "$work/app"
    printf '{"language": "%s"}\n' "$lang" >"$work/app/prefs.json"
    signin_offline "$lang" >"$work/signin-$lang.script"
    echo quit >>"$work/signin-$lang.script"
    run_script "signin-$lang"
  done
}

# The practice: a sound server without a microphone first, then a pipe microphone with the
# practice's video made unplayable. Languages in turn, in one run each.
run_states() {  # NAME STATE CONTENT [SERVICE OPTION…]
  local name=$1 state=$2 served=$3
  shift 3
  rm -rf "$work/app" && mkdir -p "$work/app"
  start_service "$service" "$served" "$work/$name-service" "$@" || fail "the service did not start"
  {
    to_interpreting_toc
    for lang in "${langs[@]}"; do "$state" "$lang"; done
    echo quit
  } >"$work/$name.script"
  run_script "$name"
  stop_services
  session_pids=()
}

run_no_microphone() {
  PULSE_SERVER=unix:$work/no-sound-server/native run_states no-microphone no_microphone "$content"
}
# The pipe microphone, once for the run, for the states after the one without a microphone.
microphone() { [ -n "${fifo:-}" ] || start_test_microphone; }
run_video_failed() {
  microphone
  echo "not a video" | content_with "$content" "$work/broken-content" media/video/practice-1.mp4
  run_states video-failed video_failed "$work/broken-content"
}
run_stalled_page() {
  microphone
  run_states stalled-page stalled_page "$content" --delay-reply /service/interpreting/forum.php=60
}

for state in "${states[@]}"; do
  declare -F "run_${state//-/_}" >/dev/null || fail "no state $state"
  "run_${state//-/_}"
  for lang in "${langs[@]}"; do is_png "$work/$state-$lang.png"; done
done
echo "failure states: ${states[*]}: ok (screenshots in $work)"
