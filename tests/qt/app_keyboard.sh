#!/usr/bin/env bash
# The keyboard alone: signed in with Tab, typing and Enter, then into the interpreting module,
# a module's practice panel and its non-VR practice's ready overlay with Tab and Enter; the back
# key closes the overlay and the focus goes back into the panel under it, from which Enter opens
# it again. Each step is checked by where the focus is and what is open; screenshots of the
# focus ring in WORK-FOLDER.
# usage: app_keyboard.sh APP SERVICE SAMPLE-CONTENT WORK-FOLDER
set -euo pipefail
app=$1 service=$2 content=$3 work=$4
# shellcheck source=end_to_end_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/end_to_end_lib.sh"

prepare_work "$content"
start_test_microphone  # else the practice says the microphone is missing over the overlay
start_service "$service" "$content" "$work/service" || fail "the service did not start"
home=$m/panelModule
ready=$nonvr/panelNonVRReady

# Tab to the control, Enter, and the panel opens.
enter() {  # CONTROL PANEL
  cat <<SCRIPT
tab-to $1
key Enter
wait-open $2 10
SCRIPT
}

cat >"$work/keys.script" <<SCRIPT
wait-open Canvas/panelSignIn 60
wait-closed Canvas/panelLoading 60
wait 1
key Tab
expect-focus Canvas/panelSignIn/inputEmail
write demo@rehearse.test
key Tab
expect-focus Canvas/panelSignIn/inputPassword
write rehearse-demo
key Tab
expect-focus Canvas/panelSignIn/buttonSignIn
screenshot $work/sign-in-focus.png
key Enter
wait-open Canvas/panelLanding 60
wait 1
$(enter Canvas/panelLanding/interpreting $m/panelTOC)
wait 1
screenshot $work/toc-focus.png
$(enter $modules/btnModule2 $home)
wait 1
$(enter $m/mainMenu/mainMenuButton4 $practice)
wait-closed Canvas/panelLoading 10
wait 1
$(enter $icons/btnNonVR $ready)
wait-closed Canvas/panelLoading 15
wait 1
tab-to $ready/nonVRInstruction/btnStart
screenshot $work/ready-focus.png
key Escape
wait-closed $ready 5
wait 1
key Tab
$(enter $icons/btnNonVR $ready)
wait-closed Canvas/panelLoading 15
expect-visible $ready/nonVRInstruction/btnStart
quit
SCRIPT
run_script keys
grep -q "^ok .*  quit$" "$work/keys.out" || fail "the keyboard run did not reach its end"
grep -q "rehearse-demo" "$work/keys.out" && fail "the typed password reached the output"
[ "$(requests "POST /service/api/login.php")" -ge 1 ] || fail "no sign-in request"
for png in sign-in-focus toc-focus ready-focus; do is_png "$work/$png.png"; done
echo "keyboard: ok (screenshots in $work)"
