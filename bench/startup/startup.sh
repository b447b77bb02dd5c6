#!/usr/bin/env bash
# Start-up of the real app on a virtual display against a development service on loopback:
# seconds from the process start (the kernel's start time of the app's process, so loading
# the libraries counts) to the first drawn frame of
#   - the sign-in panel, on a first start;
#   - the landing panel, when the script signs in as soon as the sign-in panel is drawn;
#   - the landing panel, on a start with a stored sign-in;
# beside the same for a minimal Qt window with a web view showing a blank page (the floor for
# this stack, bench/minimal_window), measured in the same run, alternating with the app's
# runs: its first paint and its page loaded. Then where the app's time to the sign-in panel
# goes, phase by phase, from the app's own start-up line in its log (each phase's median):
#   libraries  the process start to main(): loading the libraries
#   options    the command line, the settings and the log
#   toolkit    the Qt application: the display connection, the GL driver, the styles
#   platform   the platform's parts, the recogniser's factory, the services
#   scene      the splash scene loaded
#   window     the window shown
#   first frame   the splash scene's first frame drawn
# and after it, the splash's wait and the main scene's load and first paint.
# Each figure is the median and the range of RUNS fresh processes (default 5).
#   REHEARSE_BUILD  build tree with the app and the service (default build/app)
set -euo pipefail
cd "$(dirname "$0")/../.."
runs=${RUNS:-5}
source tools/app-session.sh
bench_session startup
build=${REHEARSE_BUILD:-build/app}
start_service "$service" build/sample "$work/service" || exit 1

{
  sign_in_script
  echo quit
} >"$work/first.script"
cat >"$work/again.script" <<'SCRIPT'
wait-open Canvas/panelLanding 60
quit
SCRIPT

# Seconds of the step's line ("ok   1.234 s  wait-open Canvas/panelLanding 60").
seconds_of() { awk -v step="wait-open $2" '$1 == "ok" && index($0, step) { print $2; exit }' "$1"; }
run() {  # SCRIPT DATA OUT
  run_app "$app" "$2" "$work/$1.script" "$3" || { echo "startup: the app failed:"; cat "$3"; exit 1; }
}
summary() {  # LABEL values...
  local label=$1
  shift
  printf '%s\n' "$@" | sort -n | awk -v label="$label" '{ v[NR] = $1 } END {
    printf "%-52s median %.3f s  (min %.3f, max %.3f, %d runs)\n", label, v[int((NR + 1) / 2)], v[1], v[NR], NR }'
}

minimal=$build/bench/minimal_window/minimal-window
[ -x "$minimal" ] || { echo "startup: build $minimal first (./dev bench)"; exit 1; }
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

signin=() landing=() stored=() drawn=() loaded=()
for i in $(seq 1 "$runs"); do
  data=$work/app$i
  run first "$data" "$work/first$i.out"
  signin+=("$(seconds_of "$work/first$i.out" Canvas/panelSignIn)")
  landing+=("$(seconds_of "$work/first$i.out" Canvas/panelLanding)")
  cp "$data/debug.log" "$work/first$i.log" 2>/dev/null || true
  run again "$data" "$work/again$i.out"
  stored+=("$(seconds_of "$work/again$i.out" Canvas/panelLanding)")
  xvfb-run -a "$minimal" --quit-after 0.2 >"$work/minimal$i.out" 2>/dev/null ||
    { echo "startup: the minimal window failed"; exit 1; }
  drawn+=("$(awk '$1 == "drawn" { print $2 }' "$work/minimal$i.out")")
  loaded+=("$(awk '$1 == "loaded" { print $2 }' "$work/minimal$i.out")")
done
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
summary "process start -> sign-in panel drawn (first start)" "${signin[@]}"
summary "process start -> landing drawn (signing in at once)" "${landing[@]}"
summary "process start -> landing drawn (stored sign-in)" "${stored[@]}"
summary "minimal window + web view: first paint" "${drawn[@]}"
summary "minimal window + web view: blank page loaded" "${loaded[@]}"
awk -v a="$(median "${signin[@]}")" -v m="$(median "${drawn[@]}")" 'BEGIN {
  printf "%-52s %.2f x the first paint of the minimal window (at most 1.20)\n", "sign-in panel drawn", a / m }'

# The phases, from the line "start-up: libraries 0.051 s (+0.051) options ..." of each run's log:
# one "name<TAB>seconds" line for each phase of each run.
echo "where the time to the sign-in panel goes (medians):"
cat "$work"/first*.log 2>/dev/null | awk '/start-up: / {
  sub(/^.*start-up: /, ""); n = split($0, t, " "); name = ""
  for (i = 1; i <= n; i++) {
    if (t[i] ~ /^[0-9.]+$/ && t[i + 1] == "s") {
      d = t[i + 2]; gsub(/[(+)]/, "", d); print name "\t" d "\t" t[i]; name = ""; i += 2
    } else name = name == "" ? t[i] : name " " t[i]
  } }' >"$work/phases.tsv"
[ -s "$work/phases.tsv" ] || { echo "  (no start-up line in the app's log)"; exit 0; }
cut -f1 "$work/phases.tsv" | awk '!seen[$0]++' | while IFS= read -r name; do
  printf "  %-14s +%.3f s\n" "$name" "$(median $(awk -F'\t' -v n="$name" '$1 == n { print $2 }' "$work/phases.tsv"))"
done
first_frame=$(median $(awk -F'\t' '$1 == "first frame" { print $3 }' "$work/phases.tsv"))
awk -v f="$first_frame" -v m="$(median "${drawn[@]}")" 'BEGIN {
  printf "%-52s %.2f x the first paint of the minimal window\n", "splash scene drawn (the first frame)", f / m }'
awk -v a="$(median "${signin[@]}")" -v f="$first_frame" 'BEGIN {
  printf "  %-14s +%.3f s  (the splash scene wait of 0.1 s, the main scene load and its first paint)\n", "sign-in panel", a - f }'
