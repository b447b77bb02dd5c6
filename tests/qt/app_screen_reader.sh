#!/usr/bin/env bash
# A screen reader's run, through the AT-SPI bus alone (screen_reader.py): the sign-in panel's
# controls by role and name, the sign-in by setting the fields and pressing the button's
# action, the interpreting module opened, the table of contents read in EN, TC and SC. The
# session bus and the AT-SPI bus are the test's own.
# usage: app_screen_reader.sh APP SERVICE SAMPLE-CONTENT WORK-FOLDER
set -euo pipefail
app=$1 service=$2 content=$3 work=$4
# shellcheck source=end_to_end_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/end_to_end_lib.sh"

prepare_work "$content"
start_accessibility_bus || fail "no accessibility bus"
start_service "$service" "$content" "$work/service" || fail "the service did not start"

cat >"$work/reader.script" <<SCRIPT
wait-file $work/reader-done 240
quit
SCRIPT
/usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/screen_reader.py" "$work/reader.txt" "$work/reader-done" &
reader=$!
session_pids+=("$reader")
status=0
run_script reader || status=$?
wait "$reader" || status=$?
cat "$work/reader.txt"
[ $status -eq 0 ] || fail "the screen reader's run failed"
[ "$(requests "POST /service/api/login.php")" -ge 1 ] || fail "no sign-in request"
echo "screen reader: ok"
