#!/usr/bin/env bash
# The real app end to end: a development service on a free loopback port with the demo
# account, the app in its automation mode on a virtual display, tapping the real buttons and
# typing into the real inputs. Two runs share one data folder:
#   1. a refused sign-in, then sign-in, landing with the profile, menu open and closed;
#   2. a new start that skips sign-in, the menu's sign-out link, sign-in again, and the
#      landing panel's sign-out button;
#   3. the interpreting module: table of contents, module 2, learning content, example 2 and
#      back four times to the landing panel, the forum, and the table of contents in the
#      three languages.
# Asserts on the engine's state (the scripts' expectations), on the requests the service saw,
# and on the stored settings; leaves screenshots of the panels in the work folder.
# usage: app_end_to_end.sh APP SERVICE SAMPLE-CONTENT WORK-FOLDER
set -euo pipefail
app=$1 service=$2 content=$3 work=$4
# shellcheck source=end_to_end_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/end_to_end_lib.sh"

prepare_work "$content"
start_service "$service" "$content" "$work/service" || fail "the service did not start"

setting() { python3 -c 'import json,sys; print(json.load(open(sys.argv[1])).get(sys.argv[2], ""))' "$work/app/prefs.json" "$1"; }

cat >"$work/first.script" <<SCRIPT
wait-open Canvas/panelSignIn 30
wait-closed Canvas/panelLoading 30
expect-text Canvas/panelSignIn/message
type Canvas/panelSignIn/inputEmail demo@rehearse.test
type Canvas/panelSignIn/inputPassword not-the-password
tap Canvas/panelSignIn/buttonSignIn
wait-text Canvas/panelSignIn/message The e-mail address or the password is not correct.
expect-open Canvas/panelSignIn
type Canvas/panelSignIn/inputPassword rehearse-demo
expect-text Canvas/panelSignIn/message
screenshot $work/signin.png
tap Canvas/panelSignIn/buttonSignIn
wait-open Canvas/panelLanding 10
# the panel's move in
wait 2
wait-text Canvas/panelLanding/greetings Hi Demo Student
screenshot $work/landing.png
tap Canvas/panelLanding/topBar/btnMenu
wait-file $work/menu-loaded 30
wait 1
screenshot $work/menu.png
web-command webview close://menu
wait 1
screenshot $work/menu-closed.png
expect-open Canvas/panelLanding
quit
SCRIPT
when_requested "GET /service/menu.php?" "$work/menu-loaded"
run_script first
[ "$(requests "POST /service/api/login.php")" = 2 ] || fail "expected one refused and one accepted sign-in"
grep -q "^POST /service/api/login.php 401" "$work/service/service.log" || fail "the wrong password was not refused"
grep -q "^POST /service/api/profile.php 200" "$work/service/service.log" || fail "no profile request after sign-in"
grep -q "^GET /media/pictures/avatar.png 200" "$work/service/service.log" || fail "the avatar was not fetched"
grep -q "^GET /service/menu.php?lang=EN&deviceid=[^&]*&token=-&userid=1 200" "$work/service/service.log" || fail "the menu page was not loaded"
[ -n "$(setting token)" ] || fail "no token stored after sign-in"
for png in signin landing menu menu-closed; do is_png "$work/$png.png"; done

before=$(wc -l <"$work/service/service.log")
cat >"$work/second.script" <<SCRIPT
wait-open Canvas/panelLanding 30
# the panel's move in
wait 2
wait-text Canvas/panelLanding/greetings Hi Demo Student
tap Canvas/panelLanding/topBar/btnMenu
wait 3
web-command webview signout://
wait-open Canvas/panelSignIn 10
wait-closed Canvas/panelLoading 10
expect-text Canvas/panelSignIn/inputEmail
type Canvas/panelSignIn/inputEmail demo@rehearse.test
type Canvas/panelSignIn/inputPassword rehearse-demo
tap Canvas/panelSignIn/buttonSignIn
wait-open Canvas/panelLanding 10
wait 1
tap Canvas/panelLanding/btnSignOut
wait-open Canvas/panelSignIn 5
wait-closed Canvas/panelLoading 5
wait 1
quit
SCRIPT
run_script second
second=$(tail -n +"$((before + 1))" "$work/service/service.log")
first_post=$(grep -m1 "^POST " <<<"$second" || true)
[[ "$first_post" == "POST /service/api/profile.php 200"* ]] ||
  fail "a new start should reuse the stored sign-in; its first request was: $first_post"
[ "$(grep -c "^POST /service/api/login.php" <<<"$second")" = 1 ] || fail "expected exactly one sign-in after the sign-out link"
[ -z "$(setting token)" ] || fail "the token is still stored after signing out"
[ "$(setting userid)" = 1 ] || fail "signing out should keep the user id"
before=$(wc -l <"$work/service/service.log")
lc=$m/panelLearningContent
cat >"$work/interpreting.script" <<SCRIPT
$(to_interpreting_toc)
expect-open $m/panelTOC/toogleLanguage
screenshot $work/toc-en.png
tap $modules/btnModule2
wait 1
expect-open $m/panelModule
expect-open $m/mainMenu
screenshot $work/module.png
tap $m/mainMenu/mainMenuButton2
wait-file $work/content-loaded 30
wait 1
expect-open $lc/LCWebviewBorder
screenshot $work/learning-content.png
tap $lc/btnExample2
wait-file $work/example-loaded 30
wait 1
expect-open $lc/exampleWebviewBorder
screenshot $work/example.png
tap $m/topBar/btnBack
wait-file $work/content-again 30
wait 1
expect-open $lc/LCWebviewBorder
tap $m/topBar/btnBack
wait 1
expect-open $m/panelModule
tap $m/topBar/btnBack
wait 1
expect-open $m/panelTOC
tap $m/topBar/btnBack
wait 1
expect-open Canvas/panelLanding
tap Canvas/panelLanding/interpreting
wait-open $m/panelTOC 10
wait 1
tap $modules/btnModule2
wait 1
tap $m/mainMenu/mainMenuButton5
wait-file $work/forum-loaded 30
wait 1
expect-open $m/panelForum
screenshot $work/forum.png
tap $m/topBar/btnBack
wait 1
tap $m/topBar/btnBack
wait 1
expect-open $m/panelTOC
tap $m/panelTOC/toogleLanguage/btnTraditional
wait 1
screenshot $work/toc-tc.png
tap $m/panelTOC/toogleLanguage/btnSimplified
wait 1
screenshot $work/toc-sc.png
tap $m/panelTOC/toogleLanguage/btnEnglish
wait 1
quit
SCRIPT
page="GET /service/interpreting/page.php?id="
when_requested "${page}m2-content&" "$work/content-loaded"
when_requested "${page}m2-example2&" "$work/example-loaded"
when_requested "${page}m2-content&" "$work/content-again" 2
when_requested "GET /service/interpreting/forum.php?module=2&" "$work/forum-loaded"
run_script interpreting
third=$(tail -n +"$((before + 1))" "$work/service/service.log")
for document in interpreting_new.json interpreting_questionnaire.php interpreting_survey.php; do
  grep -q "^GET /service/$document 200" <<<"$third" || fail "$document was not asked for at start"
done
identity="lang=EN&deviceid=[^&]*&token=-&userid=1"
for page in "interpreting/page.php?id=m2-content&$identity" "interpreting/page.php?id=m2-example2&$identity" \
  "interpreting/forum.php?module=2&$identity"; do
  [ "$(grep -c "^GET /service/$page 200" <<<"$third")" -ge 1 ] || fail "the page $page was not loaded"
done
[ "$(grep -c "^GET /service/interpreting/page.php?id=m2-content&" <<<"$third")" = 2 ] ||
  fail "back from the example should load the learning content again"
[ "$(setting language)" = EN ] || fail "the language chosen last is not stored"
for png in toc-en toc-tc toc-sc module learning-content example forum; do is_png "$work/$png.png"; done
echo "end to end: ok (screenshots in $work)"
