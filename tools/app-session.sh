# Shell functions for the scripts that drive the real app against a development service they
# start themselves (the end-to-end tests, benchmarks). Source it; needs `set -euo pipefail`.
# Whatever is started through here, and whatever a script adds to session_pids, is ended when
# the script exits.
#
#   bench_session NAME                     for a benchmark run from the source tree: sets $app and
#                                          $service from REHEARSE_BUILD (default build/app) and
#                                          $work, a temporary folder removed at the end
#   own_session DIR                        home, configuration, caches and runtime folder of
#                                          the session's own under DIR, so sessions run side by
#                                          side share nothing
#   fixed_port                             a free loopback port that no other process is handed
#                                          by the system, for a service started again on it
#   refuse_port                            a loopback port that refuses every connection, held
#                                          by the session so that no service is given it;
#                                          sets $refused_port
#   start_service SERVICE CONTENT DATA [OPTION…]
#                                          a service on a free loopback port serving CONTENT,
#                                          with the demo account and its data in DATA (its
#                                          request log DATA/service.log) and the service's
#                                          OPTIONs; sets $origin (http://host:port, https://
#                                          with --tls-cert and --tls-key)
#   run_app APP DATA SCRIPT OUT [OPTION…]  the app in automation mode on the session's virtual
#                                          display (started on first use) against $origin
#                                          (when one was started), with OPTIONs; its log in
#                                          OUT.err, its peak resident memory in kB in
#                                          OUT.rss; returns the app's status
#   start_display                          that display, now; sets DISPLAY and XAUTHORITY
#   start_sound_server                     a sound server of the session's own whose default
#                                          sink is a null sink; sets PULSE_SERVER
#   sign_in_form_script                    the script lines that fill in and send the sign-in
#                                          form as the demo user
#   sign_in_script                         the same, then the landing panel
#   content_with CONTENT OUT FILE          a copy of CONTENT (links to its files) in OUT with
#                                          FILE (a relative path) replaced by standard input

session_pids=()
display_pid=
sound_pid=
stop_services() {
  local pid
  for pid in "${session_pids[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
}
# The display and the sound server outlive stop_services: a script may stop its services and
# go on with others.
end_session() {
  local pid
  stop_services
  for pid in $display_pid $sound_pid; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
}
trap end_session EXIT

bench_session() {
  local build=${REHEARSE_BUILD:-build/app}
  app=$build/apps/rehearse/rehearse
  service=$build/apps/rehearse-service/rehearse-service
  [ -x "$app" ] && [ -x "$service" ] || { echo "$1: build $app and $service first"; exit 1; }
  work=$(mktemp -d)
  trap 'end_session; rm -rf "$work"' EXIT
  # Benchmarks run one at a time and keep the user's caches: a figure such as the start-up
  # time must not include a GStreamer registry built afresh.
  mkdir -p "$work/xdg" && chmod 700 "$work/xdg"
  export XDG_RUNTIME_DIR=$work/xdg
}

# Everything a session's processes write outside their data folder lands under DIR: the web
# engine's profile and caches, the sound server's cookie, dconf, fontconfig's and GStreamer's
# caches (a GStreamer registry rebuilt by several processes at once is no longer shared).
# Compiled shaders are the exception: Mesa's cache takes writers side by side, and with a cold
# one the first frames of each session JIT-compile in the window's thread, long enough on a
# loaded machine for Qt's video sink to give up on a frame ("Internal data stream error").
own_session() {  # DIR
  export MESA_SHADER_CACHE_DIR=${MESA_SHADER_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/mesa_shader_cache}
  export HOME=$1/home
  export XDG_CONFIG_HOME=$HOME/.config XDG_CACHE_HOME=$HOME/.cache XDG_DATA_HOME=$HOME/.local/share
  export XDG_RUNTIME_DIR=$1/xdg
  mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
}

# The system hands out ports of its local range to every bind to port 0 and every outgoing
# connection; a port below that range stays free between a service's stop and its next start.
fixed_port() {
  python3 - <<'PY'
import random, socket
low = int(open("/proc/sys/net/ipv4/ip_local_port_range").read().split()[0])
for port in random.sample(range(max(1024, low - 8192), low), 200):
    with socket.socket() as s:
        try:
            s.bind(("127.0.0.1", port))
        except OSError:
            continue
    print(port)
    break
PY
}

# A port bound without listening refuses connections, and no other process can bind it while
# it is held; a stopped service's port may be given to a service of a test running beside.
refuse_port() {
  local file=$XDG_RUNTIME_DIR/refused.port
  rm -f "$file"
  python3 -c '
import os, signal, socket, sys
s = socket.socket()
s.bind(("127.0.0.1", 0))
with open(sys.argv[1] + ".tmp", "w") as f:
    f.write(str(s.getsockname()[1]))
os.rename(sys.argv[1] + ".tmp", sys.argv[1])
signal.pause()' "$file" &
  session_pids+=($!)
  until [ -s "$file" ]; do kill -0 "${session_pids[-1]}" 2>/dev/null || return 1; sleep 0.05; done
  refused_port=$(cat "$file")
}

# A virtual display of the session's own. Xvfb takes the first free display number itself and
# says which once it accepts connections (-displayfd), so sessions started together never race
# for a number; the cookie keeps other sessions' clients off it.
start_display() {
  local dir=$XDG_RUNTIME_DIR/display cookie
  mkdir -p "$dir"
  cookie=$(od -An -tx1 -N16 /dev/urandom | tr -d ' \n')
  export XAUTHORITY=$dir/xauthority
  : >"$XAUTHORITY"
  xauth -q -f "$XAUTHORITY" add :0 MIT-MAGIC-COOKIE-1 "$cookie"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -auth "$XAUTHORITY" \
    3>"$dir/number" >"$dir/xvfb.log" 2>&1 &
  display_pid=$!
  until grep -q '^[0-9]' "$dir/number" 2>/dev/null; do
    kill -0 "$display_pid" 2>/dev/null || { echo "Xvfb did not start: $(cat "$dir/xvfb.log")" >&2; return 1; }
    sleep 0.05
  done
  export DISPLAY=:$(cat "$dir/number")
  xauth -q -f "$XAUTHORITY" add "$DISPLAY" MIT-MAGIC-COOKIE-1 "$cookie"
}

start_service() {
  local service=$1 content=$2 work=$3 pid
  shift 3
  mkdir -p "$work"
  # The redirection below empties the file only once the new process runs: until then a
  # previous start's "serving" line would still be there to be read.
  rm -f "$work/service.out"
  "$service" --data "$work" --content "$content" --host 127.0.0.1 --port 0 --seed-demo "$@" \
    >"$work/service.out" 2>"$work/service.log" &
  pid=$!
  session_pids+=("$pid")
  until grep -q "serving" "$work/service.out" 2>/dev/null; do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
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
  [ -n "$display_pid" ] || start_display || return 99
  /usr/bin/time -f %M -o "$out.rss" "$app" --data "$data" "${service[@]}" "$@" \
    --script "$script" >"$out" 2>"$out.err"
}

# Without a sound server a video's sound has nowhere to go, and whether the picture still plays
# is down to timing; a null sink takes it. The server's cookie and runtime files stay in the
# session's runtime folder.
start_sound_server() {
  local dir=$XDG_RUNTIME_DIR/pulse
  mkdir -p "$dir"
  HOME=$dir XDG_RUNTIME_DIR=$dir pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
    -L "module-native-protocol-unix auth-anonymous=1 socket=$dir/native" \
    -L "module-null-sink sink_name=nullout" >"$dir/pulse.log" 2>&1 &
  sound_pid=$!
  until [ -S "$dir/native" ]; do
    kill -0 "$sound_pid" 2>/dev/null || { echo "the sound server did not start: $(cat "$dir/pulse.log")" >&2; return 1; }
    sleep 0.05
  done
  export PULSE_SERVER=unix:$dir/native
  # The socket is there a moment before the server answers on it.
  until pactl set-default-sink nullout 2>/dev/null; do
    kill -0 "$sound_pid" 2>/dev/null || { echo "the sound server ended: $(cat "$dir/pulse.log")" >&2; return 1; }
    sleep 0.05
  done
}

sign_in_form_script() {
  cat <<'SCRIPT'
wait-open Canvas/panelSignIn 60
wait-closed Canvas/panelLoading 60
type Canvas/panelSignIn/inputEmail demo@rehearse.test
type Canvas/panelSignIn/inputPassword rehearse-demo
tap Canvas/panelSignIn/buttonSignIn
SCRIPT
}

sign_in_script() {
  sign_in_form_script
  echo "wait-open Canvas/panelLanding 60"
}

content_with() {
  local content=$1 out=$2 file=$3
  rm -rf "$out"
  cp -rs "$(cd "$content" && pwd)" "$out"
  rm -f "$out/$file"
  cat >"$out/$file"
}
