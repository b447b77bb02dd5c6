#!/usr/bin/env bash
# The app at rest on a virtual display against a development service on loopback: its share
# of one core over 10 s with nothing moving, on
#   - the sign-in panel (first start);
#   - the landing panel (stored sign-in);
#   - a loaded web page: the landing's news page in the full-screen web view (the
#     interpreting module has no page of its own in a web view yet);
# and, for contrast, while panels keep moving (the interpreting module moving in and out, a
# 0.3 s move every 0.4 s); beside them, in the same run, a minimal Qt window with a web view
# showing a blank page (bench/minimal_window), the floor for this stack. Beside each figure:
# the resident memory at the end of the interval, and the web engine's own processes with
# their share and resident memory. A share is the CPU time of the process's threads from
# the kernel's scheduler statistics (nanoseconds; /proc/PID/task/*/schedstat), so a share
# far below one clock tick a second still shows. Each figure is the median of RUNS fresh
# processes (default 3). The machine may be shared: the load average is printed before and
# after.
#   REHEARSE_BUILD  build tree with the app and the service (default build/app)
set -euo pipefail
cd "$(dirname "$0")/../.."
runs=${RUNS:-3}
source tools/app-session.sh
bench_session idle
start_service "$service" build/sample "$work/service" || exit 1
minimal=${REHEARSE_BUILD:-build/app}/bench/minimal_window/minimal-window
[ -x "$minimal" ] || { echo "idle: build $minimal first (./dev bench)"; exit 1; }

# The interval starts when the step `wait 3` ends and stops when the step before the last
# `wait 1` ends; that wait keeps the processes there while they are read.
at_rest() { printf '%s\n' "$@" "wait 3" "wait 10" "wait 1" "quit"; }
at_rest "wait-open Canvas/panelSignIn 60" >"$work/signin.script"
at_rest "wait-open Canvas/panelLanding 60" >"$work/landing.script"
at_rest "wait-open Canvas/panelLanding 60" "wait 1" "tap Canvas/panelLanding/topBar/btnMessage" \
  >"$work/webpage.script"
{
  printf '%s\n' "wait-open Canvas/panelLanding 60" "wait 3"
  for _ in $(seq 1 12); do
    printf '%s\n' "tap Canvas/panelLanding/interpreting" "wait 0.4" \
      "tap Canvas/panelInterpreting/topBar/btnBack" "wait 0.4"
  done
  printf '%s\n' "wait 1" "quit"
} >"$work/animating.script"
{ sign_in_script; echo quit; } >"$work/signin-once.script"

# Nanoseconds on a CPU, over the process's live threads.
ticks() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%.0f", s }'; }
rss_mb() { awk '/^VmRSS/ { printf "%.0f", $2 / 1024 }' "/proc/$1/status" 2>/dev/null || echo 0; }
descendants() {
  local child
  for child in $(cat /proc/"$1"/task/*/children 2>/dev/null); do
    echo "$child"
    descendants "$child"
  done
}
# The web engine's processes name their role on the command line (--type=zygote ...); a page's
# renderer is forked from a zygote and keeps the zygote's command line.
type_of() { cat "/proc/$1/cmdline" 2>/dev/null | tr '\0' '\n' | sed -n 's/^--type=//p' | head -1; }
role() {
  local own parent
  own=$(type_of "$1")
  parent=$(awk '{ print $4 }' "/proc/$1/stat" 2>/dev/null)
  if [ "$own" = zygote ] && [ "$(type_of "$parent")" = zygote ]; then
    echo renderer
  else
    echo "$own"
  fi
}

percent() { awk -v t="$1" -v s="$2" 'BEGIN { printf "%.3f", 100 * t / 1e9 / s }'; }
fail_with() { echo "$NAME: $1:" >&2; cat "$2" >&2; exit 1; }

# Runs SCRIPT with DATA and prints "app-percent app-rss-mb" then one line per web engine
# process, "role percent rss-mb". SCRIPT "minimal" runs the minimal window instead: its
# interval starts 3 s after its page loaded and lasts 10 s.
measure() {  # SCRIPT DATA
  local out=$work/$1.out pidfile=$work/$1.pid steps t0 t1 a0 pid p runner
  local -A w0
  rm -f "$out" "$pidfile"
  if [ "$1" = minimal ]; then
    xvfb-run -a sh -c 'echo $$ >"$0"; exec "$@"' "$pidfile" "$minimal" --quit-after 14 >"$out" 2>/dev/null &
  else
    steps=$(($(grep -c . "$work/$1.script") - 2))
    xvfb-run -a sh -c 'echo $$ >"$0"; exec "$@"' "$pidfile" "$app" --data "$2" \
      --service-base-url="$origin/service/" --site-base-url="$origin/site/" \
      --script "$work/$1.script" >"$out" 2>/dev/null &
  fi
  runner=$!
  until grep -q '^ok .*  wait 3$\|^loaded ' "$out" 2>/dev/null; do
    kill -0 $runner 2>/dev/null || fail_with "it ended before the interval" "$out"
    sleep 0.02
  done
  [ "$1" = minimal ] && sleep 3
  pid=$(cat "$pidfile")
  t0=$(date +%s.%N) a0=$(ticks "$pid")
  for p in $(descendants "$pid"); do w0[$p]=$(ticks "$p"); done
  if [ "$1" = minimal ]; then
    sleep 10
  else
    until [ "$(grep -c '^ok ' "$out")" -ge "$steps" ]; do
      kill -0 $runner 2>/dev/null || fail_with "the app ended during the interval" "$out"
      sleep 0.02
    done
  fi
  t1=$(date +%s.%N)
  local seconds
  seconds=$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')
  echo "$(percent $(($(ticks "$pid") - a0)) "$seconds") $(rss_mb "$pid")"
  for p in $(descendants "$pid"); do
    [ -n "${w0[$p]:-}" ] && [ -n "$(role "$p")" ] || continue
    echo "$(role "$p") $(percent $(($(ticks "$p") - w0[$p])) "$seconds") $(rss_mb "$p")"
  done
  wait $runner || fail_with "$1 failed" "$out"
}

report() {  # LABEL SCRIPT DATA-PREFIX FRESH
  local label=$1 results=() i data
  for i in $(seq 1 "$runs"); do
    data=$work/$3
    if [ "$4" = fresh ]; then data=$work/$3-$i; rm -rf "$data"; fi
    measure "$2" "$data" >"$work/$2.$i.m"
    results+=("$(head -1 "$work/$2.$i.m") $i")
  done
  # The run with the median CPU share speaks for the web engine's processes.
  local sorted median_run
  sorted=$(printf '%s\n' "${results[@]}" | sort -n)
  median_run=$(awk -v n="$runs" 'NR == int((n + 1) / 2) { print $3 }' <<<"$sorted")
  awk -v label="$label" -v n="$runs" '{ c[NR] = $1; m[NR] = $2 } END {
    printf "%-30s app %6.3f %% of a core (min %.3f, max %.3f, %d runs), resident %d MB\n",
      label, c[int((n + 1) / 2)], c[1], c[n], n, m[int((n + 1) / 2)] }' <<<"$sorted"
  median_of[$2]=$(awk -v n="$runs" 'NR == int((n + 1) / 2) { print $1 }' <<<"$sorted")
  tail -n +2 "$work/$2.$median_run.m" | sort | awk '{
    printf "%-30s   web engine %-14s %5.2f %% of a core, resident %d MB\n", "", $1, $2, $3 }'
}

declare -A median_of
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
report "minimal window + web view" minimal minimal fresh
floor_before=${median_of[minimal]}
report "sign-in panel, at rest" signin signin fresh
xvfb-run -a "$app" --data "$work/signed-in" --service-base-url="$origin/service/" \
  --site-base-url="$origin/site/" --script "$work/signin-once.script" \
  >"$work/signin-once.out" 2>/dev/null || fail_with "signing in failed" "$work/signin-once.out"
report "landing panel, at rest" landing signed-in stored
report "news page in the web view" webpage signed-in stored
report "panels animating" animating signed-in stored
report "minimal window + web view" minimal minimal fresh
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
# The anchor is the mean of the minimal window's two reports, one before the app's and one
# after, as the machine's load may change in between.
awk -v app="${median_of[landing]}" -v a="$floor_before" -v b="${median_of[minimal]}" 'BEGIN {
  floor = (a + b) / 2
  ratio = floor > 0 ? app / floor : 0
  printf "landing at rest: %.3f %% of a core (under 0.3), %.1f x the minimal window (at most 2; its %.3f %%)\n",
    app, ratio, floor }'

