#!/usr/bin/env bash
# The real app when the development service fails it mid-session, through the script mode.
# Gone: signed in and on the saved-recordings list of module 2, the service is killed; the
# module's forum page then says there is no connection (OK closes the notice), the practice
# panel still opens, and the non-VR practice says its video could not be loaded until Cancel; the service is started again on the same port and data, and the forum
# page and the saved-recordings list work again without a new sign-in.
# Slow: a service whose saved-record replies come 10 s late; the practice panel's loading
# panel says after a few seconds that this takes longer than usual (in EN, TC and SC), and the
# list opens when the answer is in.
# Screenshots of each state are left in WORK-FOLDER.
# usage: app_service_faults.sh APP SERVICE SAMPLE-CONTENT WORK-FOLDER
set -euo pipefail
app=$1 service=$2 content=$3 work=$4
# shellcheck source=end_to_end_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/end_to_end_lib.sh"

prepare_work "$content"

ok=Canvas/panelNoConnection/panelNoConnectionBG/buttonOK
slow="Still waiting: this is taking longer than usual."

# From the module home to its saved-recordings list, the service answering at once.
to_saved_list() {
  cat <<SCRIPT
$(to_practice_panel)
tap $icons/btnSavedRecording
wait-open $cell 10
wait 1
SCRIPT
}

# Waits until the app's script has reached the screenshot FILE (its output names each step).
reached() {  # OUT FILE
  for _ in $(seq 1 1200); do
    grep -q "screenshot $2\$" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

# ---- gone and back ---------------------------------------------------------------------------
# The service comes back on its port: one that no other process is handed in between.
port=$(fixed_port)
start_service "$service" "$content" "$work/service" --port "$port" || fail "the service did not start"
first=${session_pids[-1]}

cat >"$work/gone.script" <<SCRIPT
$(to_interpreting_toc)
tap $modules/btnModule2
wait 1
$(to_saved_list)
screenshot $work/list-before.png
wait-file $work/service-gone 60
tap $m/mainMenu/mainMenuButton5
wait-open Canvas/panelNoConnection 15
wait 1
screenshot $work/forum-gone.png
tap $ok
wait-closed Canvas/panelNoConnection 5
tap $m/mainMenu/mainMenuButton4
wait-open $practice 5
wait-closed Canvas/panelLoading 15
wait 1
tap $icons/btnNonVR
wait-open $practice/panelNonVR/panelNonVRProblem 15
wait 2
expect-text $practice/panelNonVR/panelNonVRProblem/problemText The video could not be loaded. Check your connection and try again.
expect-visible $practice/panelNonVR/panelNonVRProblem
wait-closed Canvas/panelLoading 1
screenshot $work/video-gone.png
tap $practice/panelNonVR/panelNonVRProblem/btnCancelProblem
wait-open $icons 5
wait 1
screenshot $work/practice-gone.png
wait-file $work/service-again.ready 60
tap $m/mainMenu/mainMenuButton5
wait 4
expect-open $m/panelForum
wait-closed Canvas/panelNoConnection 1
screenshot $work/forum-back.png
$(to_saved_list)
screenshot $work/list-back.png
quit
SCRIPT

# The service's part, beside the app: killed when the list is shown, started again on the same
# port and data once the app has been seen without it; the app's script waits for each.
(
  reached "$work/gone.out" "$work/list-before.png" || exit 1
  kill -KILL "$first"
  # Gone once its port refuses connections (the process may linger unreaped a while).
  while (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; do sleep 0.05; done
  touch "$work/service-gone"
  reached "$work/gone.out" "$work/practice-gone.png" || exit 1
  wc -l <"$work/service/service.log" >"$work/service-again.line"
  "$service" --data "$work/service" --content "$content" --host 127.0.0.1 --port "$port" \
    --seed-demo >"$work/service/again.out" 2>>"$work/service/service.log" &
  echo $! >"$work/service-again.pid"
  until grep -q "serving" "$work/service/again.out" 2>/dev/null; do
    kill -0 "$(cat "$work/service-again.pid")" 2>/dev/null || exit 1
    sleep 0.05
  done
  touch "$work/service-again.ready"
  wait
) &
session_pids+=($!)
run_script gone
[ -s "$work/service-again.pid" ] || fail "the service was not started again"
session_pids+=("$(cat "$work/service-again.pid")")
after=$(tail -n +"$(($(cat "$work/service-again.line") + 1))" "$work/service/service.log")
grep -q "^GET /service/interpreting/forum.php?module=2&.* 200" <<<"$after" ||
  fail "the forum page was not loaded from the service started again"
[ "$(grep -c "^POST /service/api/get_saved_record.php 200" <<<"$after")" -ge 1 ] ||
  fail "the saved recordings were not read from the service started again"
grep -q "^POST /service/api/login.php" <<<"$after" && fail "the app signed in again"
! grep "missing picture" "$work/gone.out.err" || fail "a picture of the run is missing"
for png in list-before forum-gone video-gone practice-gone forum-back list-back; do is_png "$work/$png.png"; done
stop_services
session_pids=()

# ---- slow ------------------------------------------------------------------------------------
rm -rf "$work/app"
mkdir -p "$work/app"
start_service "$service" "$content" "$work/slow-service" \
  --delay-reply /service/api/get_saved_record.php=10 || fail "the slow service did not start"

# In one language: the practice panel waits for its late check, says so, then lists.
slow_practice() {  # BUTTON CODE TEXT
  cat <<SCRIPT
tap $m/panelTOC/toogleLanguage/$1
wait 1
tap $modules/btnModule2
wait 1
tap $m/mainMenu/mainMenuButton4
wait-open Canvas/panelLoading 5
wait 6
expect-open Canvas/panelLoading
expect-text Canvas/panelLoading/label $3
screenshot $work/slow-$2.png
wait-closed Canvas/panelLoading 15
wait 1
tap $icons/btnSavedRecording
wait-open $cell 5
wait 1
screenshot $work/slow-list-$2.png
tap $m/mainMenu/mainMenuButton1
wait-open $m/panelTOC 5
wait 1
SCRIPT
}

cat >"$work/slow.script" <<SCRIPT
$(to_interpreting_toc)
$(slow_practice btnEnglish en "$slow")
$(slow_practice btnTraditional tc "仍在等待，這比平常需時更長。")
$(slow_practice btnSimplified sc "仍在等待，这比平常需时更长。")
quit
SCRIPT
run_script slow
slog=$work/slow-service/service.log
waited=$(sed -n 's|^POST /service/api/get_saved_record.php 200 \([0-9]*\)\..*ms$|\1|p' "$slog")
[ -n "$waited" ] || fail "no saved-record check reached the slow service"
for ms in $waited; do [ "$ms" -ge 10000 ] || fail "a saved-record reply came after $ms ms, not 10 s"; done
! grep "missing picture" "$work/slow.out.err" || fail "a picture of the run is missing"
for code in en tc sc; do is_png "$work/slow-$code.png"; is_png "$work/slow-list-$code.png"; done
echo "service faults: ok (screenshots in $work)"
