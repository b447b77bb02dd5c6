#!/usr/bin/env bash
# A hostile profile in the real app: the avatar the service names is a 0.8 MB PNG that
# declares 16000 x 16000 pixels (over a gigabyte decoded). Signs in under a virtual display
# twice, against the sample content and against a copy whose avatar is the bomb, and asserts
# that the bomb is refused on its header (one log line with its address and size), that the
# landing panel still greets and opens its menu, and prints the peak resident memory of both
# runs. The figures are printed, not asserted.
# usage: app_picture_bomb.sh APP SERVICE SAMPLE-CONTENT WORK-FOLDER
set -euo pipefail
app=$1 service=$2 content=$3 work=$4
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=end_to_end_lib.sh
source "$here/end_to_end_lib.sh"
prepare_work "$content"

"$here/../../tools/one-colour-png.py" 16000 16000 | content_with "$content" "$work/bomb-content" media/pictures/avatar.png
echo "bomb: $(stat -c %s "$work/bomb-content/media/pictures/avatar.png") bytes declaring 16000 x 16000"

{
  sign_in_script
  cat <<SCRIPT
wait 3
expect-text Canvas/panelLanding/greetings Hi Demo Student
screenshot \$SHOT
tap Canvas/panelLanding/topBar/btnMenu
wait 2
web-command webview close://menu
wait 1
expect-open Canvas/panelLanding
quit
SCRIPT
} >"$work/landing.script.in"

for run in normal bomb; do
  [ $run = normal ] && served=$content || served=$work/bomb-content
  start_service "$service" "$served" "$work/$run-service"
  sed "s|\$SHOT|$work/$run.png|" "$work/landing.script.in" >"$work/$run.script"
  echo "== run $run"
  run_app "$app" "$work/$run-app" "$work/$run.script" "$work/$run.out" ||
    fail "run $run: $(tail -3 "$work/$run.out"); the app's log is in $work/$run.out.err"
  grep -q "^GET /media/pictures/avatar.png 200" "$work/$run-service/service.log" || fail "run $run: no avatar fetched"
done

refusals=$(grep -c "avatar.png declares 16000 x 16000 pixels" "$work/bomb.out.err" || true)
[ "$refusals" = 1 ] || fail "expected one refusal of the bomb in the log, found $refusals"
if grep -q "declares" "$work/normal.out.err"; then fail "the sample avatar was refused"; fi

normal=$(tail -1 "$work/normal.out.rss") bomb=$(tail -1 "$work/bomb.out.rss")
echo "peak resident memory: normal sign-in $((normal / 1024)) MB, with the picture bomb $((bomb / 1024)) MB," \
  "difference $(((bomb - normal) / 1024)) MB (screenshots in $work)"
