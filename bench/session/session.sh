#!/usr/bin/env bash
# A long session in the real app: PRACTICES non-VR interpreting practices in a row (default
# 20), each recorded with the test microphone, saved, transcribed, uploaded and reported,
# against a development service on loopback, on a virtual display. Prints the app's resident
# memory at rest on the module's table of contents before the first practice, and at rest
# under each practice's report (the loop asleep, the memory the practice used returned),
# after practices 1, 3, 10 and the last, with the growth from practice 3 to the last (at
# most 40 MB over 20 practices).
#   REHEARSE_BUILD  build tree with the app and the service (default build/app)
set -euo pipefail
cd "$(dirname "$0")/../.."
n=${PRACTICES:-20}
build=${REHEARSE_BUILD:-build/app}
app=$build/apps/rehearse/rehearse
service=$build/apps/rehearse-service/rehearse-service
[ -x "$app" ] && [ -x "$service" ] || { echo "session: build $app and $service first"; exit 1; }
work=$(mktemp -d)
# shellcheck source=../../tests/qt/end_to_end_lib.sh
source tests/qt/end_to_end_lib.sh
trap 'stop_services; rm -rf "$work"' EXIT
speech=/usr/share/pocketsphinx/test/data/librivox/sense_and_sensibility_01_austen_64kb-0870.wav

prepare_work build/sample
start_test_microphone
feed_microphone "$speech" "$work/session.out.err" 1.0
start_service "$service" build/sample "$work/service" || fail "the service did not start"

# The marker the memory is read at: a wait of its own length, at rest.
marker="wait 3.25"
{
  to_interpreting_toc
  echo "tap $modules/btnModule2"
  echo "wait 1"
  echo "$marker"
  for _ in $(seq 1 "$n"); do
    to_ready
    cat <<SCRIPT
tap $nonvr/panelNonVRReady/nonVRInstruction/btnStart
wait-closed $nonvr/panelNonVRReady 5
wait-open $nonvr/panelEndNonVR 30
wait 1
tap $nonvr/panelEndNonVR/nonVREndInstruction/btnSave
wait-open Canvas/panelReports/panelReport 120
wait-closed Canvas/panelLoading 30
$marker
tap Canvas/panelReports/panelReport/btnCloseReport
wait 1
SCRIPT
    back_to_toc
    echo "tap $modules/btnModule2"
    echo "wait 1"
  done
  echo quit
} >"$work/session.script"

app_pid() {  # the app among the descendants of PID
  local child
  for child in $(cat /proc/"$1"/task/*/children 2>/dev/null); do
    if [ "$(readlink /proc/"$child"/exe 2>/dev/null)" = "$(readlink -f "$app")" ]; then
      echo "$child"
      return
    fi
    app_pid "$child"
  done
}
rss_mb() { awk '/^VmRSS/ { printf "%.0f", $2 / 1024 }' "/proc/$1/status" 2>/dev/null; }

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
run_app "$app" "$work/app" "$work/session.script" "$work/session.out" &
runner=$!
seen=0 rss=() pid=
while kill -0 $runner 2>/dev/null; do
  marks=$(grep -c "^ok .*  $marker\$" "$work/session.out" 2>/dev/null) || marks=0
  if [ "$marks" -gt "$seen" ]; then
    [ -n "$pid" ] || pid=$(app_pid $runner)
    seen=$marks
    rss+=("$(rss_mb "$pid")")
  fi
  sleep 0.05
done
wait $runner || { cat "$work/session.out"; fail "the session failed; the app's log is in $work/session.out.err"; }
[ "${#rss[@]}" -eq $((n + 1)) ] || fail "read the memory ${#rss[@]} times, not $((n + 1))"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
printf "%-40s %5d MB\n" "at rest before the first practice" "${rss[0]}"
for k in 1 3 10 "$n"; do
  [ "$k" -le "$n" ] && printf "%-40s %5d MB\n" "at rest after practice $k" "${rss[$k]}"
done
[ "$n" -ge 3 ] && printf "%-40s %+5d MB (at most 40)\n" "growth from practice 3 to $n" $((rss[n] - rss[3]))
echo "uploads accepted: $(requests "POST /service/api/upload_audio.php 200") of $n"
