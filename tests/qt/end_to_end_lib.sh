# Sourced by the app's end-to-end tests: a development service on a free loopback port with the
# demo account, and runs of the app in its automation mode on a virtual display against it.
# The test sets $app and $work first; start_service sets $origin. Whatever is started through
# here (and whatever the test adds to $pids) is ended when the test exits.

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

pids=()
stop_started() {
  local pid
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
}
trap stop_started EXIT

# A fresh work folder with the service's and the app's data folders and a runtime folder for
# the display and sound servers.
prepare_work() {  # CONTENT
  [ -d "$1" ] || fail "no sample content in $1 (./dev setup makes it)"
  rm -rf "$work"
  mkdir -p "$work/service" "$work/app" "$work/xdg"
  chmod 700 "$work/xdg"
  export XDG_RUNTIME_DIR=$work/xdg
}

start_service() {  # SERVICE CONTENT: data in $work/service, request log in $work/service.log
  "$1" --data "$work/service" --content "$2" --host 127.0.0.1 --port 0 --seed-demo \
    >"$work/service.out" 2>"$work/service.log" &
  local pid=$!
  pids+=("$pid")
  for _ in $(seq 1 100); do
    grep -q "serving" "$work/service.out" 2>/dev/null && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  origin=$(sed -n 's|.*serving \(http://[^ ]*\)/service/ .*|\1|p' "$work/service.out")
  [ -n "$origin" ] || fail "the service did not start: $(cat "$work/service.log")"
}

run_app() {  # NAME [APP OPTIONS...]: runs $work/NAME.script, output in NAME.out and NAME.err
  local name=$1 status=0
  shift
  echo "== run $name"
  xvfb-run -a "$app" --data "$work/app" --service-base-url="$origin/service/" \
    --site-base-url="$origin/site/" --legacy-base-url="$origin/legacy/" "$@" \
    --script "$work/$name.script" >"$work/$name.out" 2>"$work/$name.err" || status=$?
  cat "$work/$name.out"
  [ $status -eq 0 ] || fail "run $name ended with $status; the app's log is in $work/$name.err"
}

requests() { grep -c "^$1 " "$work/service.log" || true; }  # "POST /service/api/login.php"
is_png() {
  [ "$(head -c 8 "$1" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$1 is not a PNG"
}

# Script lines that sign the demo account in and go on to the module's table of contents.
to_interpreting_toc() {
  cat <<SCRIPT
wait-open Canvas/panelSignIn 30
wait-closed Canvas/panelLoading 30
type Canvas/panelSignIn/inputEmail demo@rehearse.test
type Canvas/panelSignIn/inputPassword rehearse-demo
tap Canvas/panelSignIn/buttonSignIn
wait-open Canvas/panelLanding 10
wait 2
tap Canvas/panelLanding/interpreting
wait-open Canvas/panelInterpreting/panelTOC 10
wait 1
SCRIPT
}
