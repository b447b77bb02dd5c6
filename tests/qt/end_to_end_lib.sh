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

# A fresh work folder with the app's data folder, and everything else of the test's own under
# it (home, caches, runtime folder, virtual display), so that tests run side by side.
prepare_work() {  # [CONTENT]
  [ $# -eq 0 ] || [ -d "$1" ] || fail "no sample content in $1 (./dev setup makes it)"
  rm -rf "$work"
  mkdir -p "$work/app"
  own_session "$work"
  start_display || fail "no virtual display"
  start_sound_server || fail "no sound server"
}

# A session bus of the test's own with the AT-SPI bus on it (never the machine's), and the app
# told to speak to it.
start_accessibility_bus() {
  local dir=$XDG_RUNTIME_DIR/bus
  mkdir -p "$dir"
  dbus-daemon --session --nofork --nopidfile --address="unix:path=$dir/session" --print-address=3 \
    3>"$dir/address" >"$dir/dbus.log" 2>&1 &
  session_pids+=($!)
  until [ -s "$dir/address" ]; do
    kill -0 "${session_pids[-1]}" 2>/dev/null || { echo "no session bus: $(cat "$dir/dbus.log")" >&2; return 1; }
    sleep 0.05
  done
  export DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$dir/address")
  /usr/libexec/at-spi-bus-launcher --launch-immediately >"$dir/at-spi.log" 2>&1 &
  session_pids+=($!)
  until dbus-send --session --dest=org.a11y.Bus --print-reply /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1; do
    kill -0 "${session_pids[-1]}" 2>/dev/null || { echo "no AT-SPI bus: $(cat "$dir/at-spi.log")" >&2; return 1; }
    sleep 0.05
  done
  export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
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

# Makes FILE once the service's request log has COUNT (default 1) more lines starting with
# REQUEST (a pattern) than now, for a script's `wait-file FILE`: a request the service has
# answered is then certain, however long the app took to make it. The service writes a line
# before its answer leaves, with what the request changed already stored.
when_requested() {  # REQUEST FILE [COUNT]
  local log=$work/service/service.log
  local from=$(($(wc -l <"$log") + 1))
  rm -f "$2"
  (
    until [ "$(tail -n +"$from" "$log" | grep -c "^$1")" -ge "${3:-1}" ]; do sleep 0.05; done
    touch "$2"
  ) &
  session_pids+=($!)
}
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

# The interpreting module's panels, as the scripts reach them.
m=Canvas/panelInterpreting
modules=$m/panelTOC/scrollView/scrollContentView/scrollContentViewImage
practice=$m/panelPractice
icons=$practice/practiceScrollView/practiceScrollContentView/panelPracticeIcons

lecture=$m/panelVideoLecture

# From the table of contents to module 2's lecture, playing: two screenshots PREFIX-1.png and
# PREFIX-2.png, two seconds apart.
to_module2_lecture() {  # PREFIX
  cat <<SCRIPT
tap $modules/btnModule2
wait 1
tap $m/mainMenu/mainMenuButton3
wait-open $lecture 5
wait-closed Canvas/panelLoading 15
wait 1.5
screenshot $1-1.png
wait 2
screenshot $1-2.png
SCRIPT
}

# From a module's home to its practice panel, once the panel's loading is over.
to_practice_panel() {
  cat <<SCRIPT
tap $m/mainMenu/mainMenuButton4
wait-open $practice 5
wait-closed Canvas/panelLoading 10
wait 1
SCRIPT
}

# The non-VR practice's panels and the saved-recordings list.
list=$practice/practiceScrollView/practiceScrollContentView/panelSavedRecording
cell=$list/savedRecordingCell
nonvr=$practice/panelNonVR

# From a sub-panel of the practice panel back to the table of contents.
back_to_toc() {
  cat <<SCRIPT
tap $m/topBar/btnBack
wait 1
tap $m/topBar/btnBack
wait 1
tap $m/topBar/btnBack
wait-open $m/panelTOC 5
wait 1
SCRIPT
}

# From the module home to the non-VR practice's ready overlay, the video loaded.
to_ready() {
  cat <<SCRIPT
$(to_practice_panel)
tap $icons/btnNonVR
wait-open $nonvr/panelNonVRReady 5
wait-closed Canvas/panelLoading 15
wait 1
SCRIPT
}

# A recording that a VR practice of module 3's second exercise at advanced level left behind in
# the app's data folder, with the hand-off values it was started with, for the panel scene to
# transcribe and upload when it starts; LANGUAGE is the module's.
leave_vr_recording() {  # LANGUAGE
  cp "$content/media/audio/vr-1.mp3" "$work/app/presentation0.mp3"
  python3 - "$work/app/prefs.json" "$1" <<'PY'
import json, sys
path, language = sys.argv[1:]
prefs = json.load(open(path))
prefs.update(pendingUploadAudio="YES", language=language, module=3, ex="ex2", level="advanced")
json.dump(prefs, open(path, "w"))
PY
}

# shellcheck source=../../tools/pipe-microphone.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../tools/pipe-microphone.sh"

# The test's sound server gets a default source (tools/pipe-microphone.sh): a pipe that the test
# feeds. Sets $fifo.
start_test_microphone() {
  add_pipe_microphone "$XDG_RUNTIME_DIR/pulse" \
    || fail "the test microphone did not start: $(cat "$XDG_RUNTIME_DIR/pulse/pulse.log")"
}

# Feeds the pipe in real time: silence until LOG (the app's log) says the recorder started,
# DELAY seconds more of silence (default none), then the spoken sentence of SPEECH (any file
# ffmpeg reads), then silence again.
feed_microphone() {  # SPEECH LOG [DELAY]
  ffmpeg -v error -y -i "$1" -f s16le -ac 1 -ar 44100 "$work/sentence.raw"
  python3 - "$fifo" "$work/sentence.raw" "$2" "${3:-0}" <<'PY' &
import os, sys, time
fifo, sentence, log, delay = sys.argv[1:]
delay_blocks = round(float(delay) / 0.1)
speech = open(sentence, "rb").read()
chunk = 4410 * 2  # 0.1 s
out = open(fifo, "wb", buffering=0)
started, offset, t = False, 0, time.monotonic()
while True:
    if not started and os.path.exists(log) and b"START RECORDING" in open(log, "rb").read():
        started = True
    if started and delay_blocks > 0:
        delay_blocks -= 1
        block = bytes(chunk)
    elif started and offset < len(speech):
        block = speech[offset:offset + chunk].ljust(chunk, b"\0")
        offset += chunk
    else:
        block = bytes(chunk)
    try:
        out.write(block)
    except BrokenPipeError:
        break
    # The sound server stops reading the pipe while nothing records, so a write can block for
    # a long time; catching up afterwards would hand the recorder seconds of sound at once.
    t = max(t + 0.1, time.monotonic())
    time.sleep(max(0, t - time.monotonic()))
PY
  session_pids+=($!)
}

# How many words of SENTENCE the transcript TEXT holds, and how many the sentence has.
words_heard() {  # TEXT SENTENCE
  python3 -c '
import sys
said = set(sys.argv[2].split())
got = set(sys.argv[1].lower().split())
print(len(said & got), len(said))' "$1" "$2"
}
