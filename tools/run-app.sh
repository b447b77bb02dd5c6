#!/usr/bin/env bash
# Runs the app against the development service: starts the service on loopback with the demo
# account and the sample content, waits until it answers, starts the app pointed at it with a
# data folder under build/run, and stops the service when the app exits (however it exits).
# Arguments go to the app, e.g. --script FILE or --screenshot FILE --after 5.
#   REHEARSE_BUILD  build tree with both executables (default build/app)
#   REHEARSE_PORT   service port (default 8787, the app's built-in default)
#   REHEARSE_DATA   the app's data folder (default build/run/app; delete it for a first start)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
build=${REHEARSE_BUILD:-build/app}
port=${REHEARSE_PORT:-8787}
run=build/run
data=${REHEARSE_DATA:-$run/app}
service=$build/apps/rehearse-service/rehearse-service
app=$build/apps/rehearse/rehearse
for exe in "$service" "$app"; do
  [ -x "$exe" ] || { echo "run-app: $exe is not built (./dev build)" >&2; exit 1; }
done
[ -d build/sample ] || { echo "run-app: no sample content in build/sample (./dev setup)" >&2; exit 1; }
mkdir -p "$run/service" "$data"

"$service" --data "$run/service" --content build/sample --host 127.0.0.1 --port "$port" --seed-demo \
  >"$run/service.log" 2>&1 &
service_pid=$!
stop_service() {
  kill "$service_pid" 2>/dev/null || true
  wait "$service_pid" 2>/dev/null || true
}
trap stop_service EXIT
trap 'exit 130' INT TERM

origin=http://127.0.0.1:$port
for _ in $(seq 1 100); do
  if ! kill -0 "$service_pid" 2>/dev/null; then
    echo "run-app: the service did not start (is port $port taken? REHEARSE_PORT picks another):" >&2
    cat "$run/service.log" >&2
    exit 1
  fi
  # Any HTTP answer means it is listening; curl prints 000 while nothing is.
  [ "$(curl -s -o /dev/null -w '%{http_code}' "$origin/service/menu.php" || true)" != 000 ] && break
  sleep 0.1
done
echo "run-app: service at $origin (log: $run/service.log), app data in $data"

# The web engine wants a private runtime folder; headless sessions often have none.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR=$root/$run/xdg
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
fi
display=()
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run-app: no display; running on a virtual one (use --script or --screenshot to see it)"
  display=(xvfb-run -a)
fi

status=0
"${display[@]}" "$app" --data "$data" \
  --service-base-url="$origin/service/" --site-base-url="$origin/site/" --legacy-base-url="$origin/legacy/" \
  "$@" || status=$?
exit "$status"
