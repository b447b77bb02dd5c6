# Sourced by the app's end-to-end tests, on top of the shared session functions
# (tools/app-session.sh: the development service on a free loopback port with the demo account,
# runs of the app in its automation mode on a virtual display). The test sets $app and $work
# first; start_service "$service" CONTENT "$work/service" sets $origin, with the service's
# request log in $work/service/service.log.

# shellcheck source=../../tools/app-session.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../tools/app-session.sh"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# A fresh work folder with the app's data folder and a runtime folder for the display and
# sound servers.
prepare_work() {  # [CONTENT]
  [ $# -eq 0 ] || [ -d "$1" ] || fail "no sample content in $1 (./dev setup makes it)"
  rm -rf "$work"
  mkdir -p "$work/app" "$work/xdg"
  chmod 700 "$work/xdg"
  export XDG_RUNTIME_DIR=$work/xdg
}

run_script() {  # NAME [APP OPTIONS...]: runs $work/NAME.script; output in NAME.out, NAME.out.err
  local name=$1 status=0
  shift
  echo "== run $name"
  run_app "$app" "$work/app" "$work/$name.script" "$work/$name.out" "$@" || status=$?
  cat "$work/$name.out"
  [ $status -eq 0 ] || fail "run $name ended with $status; the app's log is in $work/$name.out.err"
}

requests() { grep -c "^$1 " "$work/service/service.log" || true; }  # "POST /service/api/login.php"
is_png() {
  [ "$(head -c 8 "$1" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$1 is not a PNG"
}

# Script lines that sign the demo account in and go on to the module's table of contents.
to_interpreting_toc() {
  sign_in_script
  cat <<SCRIPT
wait 2
tap Canvas/panelLanding/interpreting
wait-open Canvas/panelInterpreting/panelTOC 10
wait 1
SCRIPT
}
