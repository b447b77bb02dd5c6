#!/usr/bin/env bash
# A microphone for the app under a virtual display, where there is no sound card: a sound server
# of its own (PulseAudio) whose default source is a named pipe and whose default sink is a null
# sink. Whatever is written to the pipe (signed 16-bit, mono, 44100 Hz) is what the app hears.
#
# Run it:     tools/pipe-microphone.sh DIR [SOUND-FILE]
#   starts the server in DIR, prints the PULSE_SERVER to give the app, and, with SOUND-FILE (any
#   file ffmpeg reads), plays it into the pipe in real time, then silence; Ctrl+C stops it all.
#   In another shell: PULSE_SERVER=unix:DIR/native ./dev run --script …
# Source it:  start_pipe_microphone DIR   starts the server, adds its pid to session_pids when
#   the caller keeps one, exports PULSE_SERVER and sets $fifo to the pipe;
#   add_pipe_microphone DIR   adds the pipe to the server PULSE_SERVER names (the end-to-end tests
#   do, on their own server).

start_pipe_microphone() {  # DIR
  local dir=$1 pid
  mkdir -p "$dir"
  HOME=$dir XDG_RUNTIME_DIR=$dir pulseaudio -n --daemonize=no --exit-idle-time=-1 \
    --use-pid-file=no \
    -L "module-native-protocol-unix auth-anonymous=1 socket=$dir/native" \
    -L "module-null-sink sink_name=nullout" \
    >"$dir/pulse.log" 2>&1 &
  pid=$!
  if declare -p session_pids >/dev/null 2>&1; then session_pids+=("$pid"); fi
  pipe_microphone_pid=$pid
  export PULSE_SERVER=unix:$dir/native
  # The socket is there a moment before the server answers on it.
  until pactl set-default-sink nullout 2>/dev/null; do
    kill -0 "$pid" 2>/dev/null || { echo "the sound server did not start: $(cat "$dir/pulse.log")" >&2; return 1; }
    sleep 0.05
  done
  add_pipe_microphone "$dir"
}

# The pipe as the default source of the sound server that PULSE_SERVER names (the end-to-end
# tests' own server); sets $fifo.
add_pipe_microphone() {  # DIR
  fifo=$1/testmic.fifo
  pactl load-module module-pipe-source source_name=testmic file="$fifo" format=s16le rate=44100 \
    channels=1 >/dev/null || return 1
  pactl set-default-source testmic
}

# Plays SOUND-FILE into the pipe in real time, then silence until killed.
play_into_pipe_microphone() {  # SOUND-FILE
  local raw
  raw=$(mktemp)
  ffmpeg -v error -y -i "$1" -f s16le -ac 1 -ar 44100 "$raw"
  python3 - "$fifo" "$raw" <<'PY'
import sys, time
fifo, raw = sys.argv[1:]
speech = open(raw, "rb").read()
chunk = 4410 * 2  # 0.1 s
out = open(fifo, "wb", buffering=0)
offset, t = 0, time.monotonic()
while True:
    block = speech[offset:offset + chunk].ljust(chunk, b"\0") if offset < len(speech) else bytes(chunk)
    offset += chunk
    try:
        out.write(block)
    except (BrokenPipeError, KeyboardInterrupt):
        break
    t += 0.1
    time.sleep(max(0, t - time.monotonic()))
PY
  rm -f "$raw"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  [ $# -ge 1 ] || { sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit 2; }
  start_pipe_microphone "$1"
  trap 'kill "$pipe_microphone_pid" 2>/dev/null || true' EXIT
  echo "pipe microphone: PULSE_SERVER=$PULSE_SERVER (pipe $fifo)"
  if [ $# -ge 2 ]; then
    play_into_pipe_microphone "$2"
  else
    wait "$pipe_microphone_pid"
  fi
fi
