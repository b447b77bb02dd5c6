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
build=${REHEARSE_BUILD:-build/app}
runs=${RUNS:-5}
app=$build/apps/rehearse/rehearse
service=$build/apps/rehearse-service/rehearse-service
[ -x "$app" ] && [ -x "$service" ] || { echo "startup: build $app and $service first"; exit 1; }
work=$(mktemp -d)
mkdir -p "$work/service" "$work/xdg" && chmod 700 "$work/xdg"
export XDG_RUNTIME_DIR=$work/xdg
"$service" --data "$work/service" --content build/sample --port 0 --seed-demo >"$work/service.out" 2>/dev/null &
service_pid=$!
trap 'kill $service_pid 2>/dev/null; wait $service_pid 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 1 100); do grep -q serving "$work/service.out" 2>/dev/null && break; sleep 0.1; done
origin=$(sed -n 's|.*serving \(http://[^ ]*\)/service/ .*|\1|p' "$work/service.out")
[ -n "$origin" ] || { echo "startup: the service did not start"; exit 1; }

cat >"$work/first.script" <<'SCRIPT'
wait-open Canvas/panelSignIn 60
type Canvas/panelSignIn/inputEmail demo@rehearse.test
type Canvas/panelSignIn/inputPassword rehearse-demo
tap Canvas/panelSignIn/buttonSignIn
wait-open Canvas/panelLanding 60
quit
SCRIPT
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
