# Shell functions for the scripts that drive the real app against a development service they
# start themselves (the end-to-end tests, benchmarks). Source it; needs `set -euo pipefail`.
# Whatever is started through here, and whatever a script adds to session_pids, is ended when
# the script exits.
#
#   bench_session NAME                     for a benchmark run from the source tree: sets $app and
#                                          $service from REHEARSE_BUILD (default build/app) and
#                                          $work, a temporary folder removed at the end
#   start_service SERVICE CONTENT DATA [OPTION…]
#                                          a service on a free loopback port serving CONTENT,
#                                          with the demo account and its data in DATA (its
#                                          request log DATA/service.log) and the service's
#                                          OPTIONs; sets $origin (http://host:port, https://
#                                          with --tls-cert and --tls-key)
#   run_app APP DATA SCRIPT OUT [OPTION…]  the app in automation mode on a virtual display
#                                          against $origin (when one was started), with
#                                          OPTIONs; its log in OUT.err, its peak resident
#                                          memory in kB in OUT.rss; returns the app's status
#   sign_in_script                         the script lines that sign in as the demo user
#   content_with CONTENT OUT FILE          a copy of CONTENT (links to its files) in OUT with
#                                          FILE (a relative path) replaced by standard input

session_pids=()
stop_services() {
  local pid
  for pid in "${session_pids[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
}
trap stop_services EXIT

bench_session() {
  local build=${REHEARSE_BUILD:-build/app}
  app=$build/apps/rehearse/rehearse
  service=$build/apps/rehearse-service/rehearse-service
  [ -x "$app" ] && [ -x "$service" ] || { echo "$1: build $app and $service first"; exit 1; }
  work=$(mktemp -d)
  trap 'stop_services; rm -rf "$work"' EXIT
  mkdir -p "$work/xdg" && chmod 700 "$work/xdg"
  export XDG_RUNTIME_DIR=$work/xdg
}

start_service() {
  local service=$1 content=$2 work=$3 pid
  shift 3
  mkdir -p "$work"
  "$service" --data "$work" --content "$content" --host 127.0.0.1 --port 0 --seed-demo "$@" \
    >"$work/service.out" 2>"$work/service.log" &
  pid=$!
  session_pids+=("$pid")
  for _ in $(seq 1 100); do
    grep -q "serving" "$work/service.out" 2>/dev/null && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  origin=$(sed -n 's|.*serving \(https\{0,1\}://[^ ]*\)/service/ .*|\1|p' "$work/service.out")
  [ -n "$origin" ] || { echo "the service did not start: $(cat "$work/service.log")" >&2; return 1; }
}

run_app() {
  local app=$1 data=$2 script=$3 out=$4 service=()
  shift 4
  mkdir -p "$data"
  if [ -n "${origin:-}" ]; then
    service=(--service-base-url="$origin/service/" --site-base-url="$origin/site/"
      --legacy-base-url="$origin/legacy/")
  fi
  # The app's own status, kept apart from xvfb-run's: xvfb-run ends with its own error (5) when
  # it cannot clean up its temporary folder, whatever the app did; an authority file of the
  # run's own leaves it no folder to make in the first place.
  rm -f "$out.status"
  STATUS_FILE=$out.status xvfb-run -a -f "$out.xauthority" bash -c 'status=0; "$@" || status=$?; echo $status >"$STATUS_FILE"' \
    run-app /usr/bin/time -f %M -o "$out.rss" "$app" --data "$data" "${service[@]}" "$@" \
    --script "$script" >"$out" 2>"$out.err" || true
  [ -s "$out.status" ] || { echo "run_app: the app did not run under xvfb-run (see $out.err)" >&2; return 99; }
  return "$(cat "$out.status")"
}

sign_in_script() {
  cat <<'SCRIPT'
wait-open Canvas/panelSignIn 60
wait-closed Canvas/panelLoading 60
type Canvas/panelSignIn/inputEmail demo@rehearse.test
type Canvas/panelSignIn/inputPassword rehearse-demo
tap Canvas/panelSignIn/buttonSignIn
wait-open Canvas/panelLanding 60
SCRIPT
}

content_with() {
  local content=$1 out=$2 file=$3
  rm -rf "$out"
  cp -rs "$(cd "$content" && pwd)" "$out"
  rm -f "$out/$file"
  cat >"$out/$file"
}
