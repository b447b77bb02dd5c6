# Sourced by the benchmarks that measure the real app (bench/*/*.sh), from the top of the
# checkout with NAME set to the benchmark's name for its messages. Sets
#   app, service  the executables of REHEARSE_BUILD (default build/app)
#   work          a fresh folder, removed at exit; XDG_RUNTIME_DIR lies inside it
#   origin        http://127.0.0.1:PORT of a development service with the demo account,
#                 started on a free port and stopped at exit
build=${REHEARSE_BUILD:-build/app}
app=$build/apps/rehearse/rehearse
service=$build/apps/rehearse-service/rehearse-service
[ -x "$app" ] && [ -x "$service" ] || { echo "$NAME: build $app and $service first"; exit 1; }
work=$(mktemp -d)
mkdir -p "$work/service" "$work/xdg" && chmod 700 "$work/xdg"
export XDG_RUNTIME_DIR=$work/xdg
"$service" --data "$work/service" --content build/sample --port 0 --seed-demo \
  >"$work/service.out" 2>/dev/null &
service_pid=$!
trap 'kill $service_pid 2>/dev/null; wait $service_pid 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 1 100); do grep -q serving "$work/service.out" 2>/dev/null && break; sleep 0.1; done
origin=$(sed -n 's|.*serving \(http://[^ ]*\)/service/ .*|\1|p' "$work/service.out")
[ -n "$origin" ] || { echo "$NAME: the service did not start"; exit 1; }

# The script steps from a first start to the landing panel, signing in as the demo user.
sign_in_steps() {
  cat <<'SCRIPT'
wait-open Canvas/panelSignIn 60
type Canvas/panelSignIn/inputEmail demo@rehearse.test
type Canvas/panelSignIn/inputPassword rehearse-demo
tap Canvas/panelSignIn/buttonSignIn
wait-open Canvas/panelLanding 60
SCRIPT
}
