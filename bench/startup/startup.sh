#!/usr/bin/env bash
# Start-up of the real app on a virtual display against a development service on loopback:
# seconds from the process start (the kernel's start time of the app's process, so loading
# the libraries counts) to the first drawn frame of
#   - the sign-in panel, on a first start;
#   - the landing panel, when the script signs in as soon as the sign-in panel is drawn;
#   - the landing panel, on a start with a stored sign-in.
# Each figure is the median and the range of RUNS fresh processes (default 5).
#   REHEARSE_BUILD  build tree with the app and the service (default build/app)
set -euo pipefail
cd "$(dirname "$0")/../.."
runs=${RUNS:-5}
NAME=startup
# shellcheck source=../app_under_test.sh
source bench/app_under_test.sh

{ sign_in_steps; echo quit; } >"$work/first.script"
cat >"$work/again.script" <<'SCRIPT'
wait-open Canvas/panelLanding 60
quit
SCRIPT

# Seconds of the step's line ("ok   1.234 s  wait-open Canvas/panelLanding 60").
seconds_of() { awk -v step="wait-open $2" '$1 == "ok" && index($0, step) { print $2; exit }' "$1"; }
run() {  # SCRIPT DATA OUT
  xvfb-run -a "$app" --data "$2" --service-base-url="$origin/service/" --site-base-url="$origin/site/" \
    --script "$work/$1.script" >"$3" 2>/dev/null || { echo "startup: the app failed:"; cat "$3"; exit 1; }
}
summary() {  # LABEL values...
  local label=$1
  shift
  printf '%s\n' "$@" | sort -n | awk -v label="$label" '{ v[NR] = $1 } END {
    printf "%-52s median %.3f s  (min %.3f, max %.3f, %d runs)\n", label, v[int((NR + 1) / 2)], v[1], v[NR], NR }'
}

signin=() landing=() stored=()
for i in $(seq 1 "$runs"); do
  data=$work/app$i
  run first "$data" "$work/first$i.out"
  signin+=("$(seconds_of "$work/first$i.out" Canvas/panelSignIn)")
  landing+=("$(seconds_of "$work/first$i.out" Canvas/panelLanding)")
  run again "$data" "$work/again$i.out"
  stored+=("$(seconds_of "$work/again$i.out" Canvas/panelLanding)")
done
summary "process start -> sign-in panel drawn (first start)" "${signin[@]}"
summary "process start -> landing drawn (signing in at once)" "${landing[@]}"
summary "process start -> landing drawn (stored sign-in)" "${stored[@]}"
