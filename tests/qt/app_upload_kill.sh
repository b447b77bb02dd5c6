#!/usr/bin/env bash
# A recording whose upload is cut off by the phone killing the app, in the real app against the
# development service, which stores every interpreting upload at once and holds its reply for
# a few seconds:
#   a VR practice's recording is picked up at start and uploaded; the app is killed (SIGKILL)
#   once the service has stored it and holds the reply; the recording was kept in the outbox
#   before it left, and the next start sends it again: the service lists it once, under the VR
#   practice's own module and exercise;
#   the same with the data folder on a small filesystem filled to the last byte, so that
#   nothing can be kept: the app is killed while the reply is held, space is freed, and the
#   next start sends the recording the mark still holds: listed once;
#   on the full filesystem with no service at all, the app says that the recording could not
#   be kept and when it will be sent (screenshots in EN, TC and SC).
# The small filesystem is a tmpfs mounted for the test (as root), unmounted at the end.
# usage: app_upload_kill.sh APP SERVICE SAMPLE-CONTENT WORK-FOLDER
set -euo pipefail
app=$1 service=$2 content=$3 work=$4
here=$(dirname "${BASH_SOURCE[0]}")
# shellcheck source=end_to_end_lib.sh
source "$here/end_to_end_lib.sh"

small=$work/small
# In place of the session's own EXIT trap, so it ends the display and the sound server too.
cleanup() {
  end_session
  if mountpoint -q "$small" 2>/dev/null; then umount "$small"; fi
}
trap cleanup EXIT

held_seconds=6
prepare_work "$content"
start_service "$service" "$content" "$work/service" \
  --hold-reply "/service/api/upload_audio.php=$held_seconds" || fail "the service did not start"
service_pid=${session_pids[-1]}
log=$work/service/service.log

{ sign_in_script; echo "wait 2"; echo quit; } >"$work/signin.script"
run_script signin
device=$(cat "$work/app/device-id")
token=$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["token"])' "$work/app/prefs.json")
userid=$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["userid"])' "$work/app/prefs.json")

# What the VR scene leaves as it exits: its recording, the mark and the hand-off values of the
# exercise it was started for.
leave_vr_recording() {  # DATA MODULE EX LEVEL [LANGUAGE]
  cp "$content/media/audio/vr-1.mp3" "$1/presentation0.mp3"
  python3 - "$1/prefs.json" "$2" "$3" "$4" "${5:-EN}" <<'PY'
import json, sys
path, module, ex, level, language = sys.argv[1:]
prefs = json.load(open(path))
prefs.update(pendingUploadAudio="YES", module=int(module), ex=ex, level=level, language=language)
json.dump(prefs, open(path, "w"))
PY
}
setting() {  # DATA KEY
  python3 -c 'import json, sys; print(json.load(open(sys.argv[1])).get(sys.argv[2], ""))' "$1/prefs.json" "$2"
}
entries() { find "$1/outbox" -mindepth 1 -maxdepth 1 -name '[0-9]*' 2>/dev/null | wc -l; }
listed() {  # MODULE EX: how many recordings the service lists under them
  curl -sf "$origin/service/api/get_saved_record.php" --data-urlencode "deviceid=$device" \
    --data-urlencode "token=$token" --data-urlencode "module=$1" --data-urlencode "ex=$2" \
    --data-urlencode "userid=$userid" |
    python3 -c 'import json, sys; print(len(json.load(sys.stdin)["data"]))'
}
uploads_seen() { grep -c "^POST /service/api/upload_audio.php " "$log" || true; }
uploads_held() { grep -c "holding the reply 200 to POST /service/api/upload_audio.php" "$log" || true; }
# Until COMMAND succeeds, for at most SECONDS.
wait_until() {  # SECONDS WHAT COMMAND...
  local seconds=$1 what=$2
  shift 2
  for _ in $(seq 1 $((seconds * 20))); do
    "$@" && return 0
    sleep 0.05
  done
  fail "waited $seconds s for $what"
}

# The app on DATA in the background, its script waiting for the test to end it; sets $app_pid
# to the app's own process.
start_app() {  # NAME DATA
  printf 'wait-open Canvas/panelLanding 60\nwait 170\nquit\n' >"$work/$1.script"
  run_app "$app" "$2" "$work/$1.script" "$work/$1.out" &
  session_pids+=($!)
  run_pid=$!
  app_pid=
  local binary
  binary=$(readlink -f "$app")
  for _ in $(seq 1 400); do
    for p in $(pgrep -f -- "--data $2" || true); do
      [ "$(readlink -f "/proc/$p/exe" 2>/dev/null)" = "$binary" ] && app_pid=$p
    done
    [ -n "$app_pid" ] && return 0
    sleep 0.05
  done
  fail "the app of run $1 did not start"
}
end_app() {  # SIGNAL
  kill "-$1" "$app_pid"
  wait "$run_pid" 2>/dev/null || true
}
outbox_empty() { [ "$(entries "$1")" = 0 ]; }
held_more_than() { [ "$(uploads_held)" -gt "$1" ]; }
seen_more_than() { [ "$(uploads_seen)" -gt "$1" ]; }
mark_released() { [ "$(setting "$1" pendingUploadAudio)" = NO ]; }

# ---- killed while the service holds the upload -------------------------------------------
leave_vr_recording "$work/app" 3 ex2 advanced
start_app killed "$work/app"
wait_until 120 "the service to store the upload" held_more_than 0
end_app KILL
echo "== killed the app with the service's reply to its upload held"
[ "$(entries "$work/app")" = 1 ] || fail "the upload was not kept before it left: $(entries "$work/app") entries"
[ "$(setting "$work/app" pendingUploadAudio)" = NO ] || fail "the mark did not move on once kept"
[ "$(listed 3 ex2_advanced)" = 1 ] || fail "the service did not store the upload whose reply was lost"
wait_until 30 "the service to give up the held reply" seen_more_than 0

start_app again "$work/app"
wait_until 120 "the kept upload to be delivered" outbox_empty "$work/app"
end_app TERM
# The request log's line comes once the reply has gone.
wait_until 30 "the service to log the second send" seen_more_than 1
[ "$(listed 3 ex2_advanced)" = 1 ] || fail "the service lists the recording $(listed 3 ex2_advanced) times"
[ "$(listed 0 ex1_elementary)" = 0 ] || fail "the recording is filed under the fresh module 0"
echo "== killed with the upload out: listed once under module 3, ex2_advanced"

# ---- the same with no room to keep it -----------------------------------------------------
mkdir -p "$small"
if ! mount -t tmpfs -o size=16m tmpfs "$small" 2>"$work/mount.err"; then
  fail "a small filesystem could not be mounted for the full-disk half: $(cat "$work/mount.err")"
fi
mkdir "$small/app"
cp "$work/app/prefs.json" "$work/app/device-id" "$small/app/"
leave_vr_recording "$small/app" 3 ex3 elementary
dd if=/dev/zero of="$small/filler" bs=64k 2>/dev/null || true
[ "$(df --output=avail "$small" | tail -1 | tr -d ' ')" = 0 ] || fail "the small filesystem is not full"
held=$(uploads_held) seen=$(uploads_seen)
start_app full "$small/app"
wait_until 120 "the service to store the upload" held_more_than "$held"
end_app KILL
echo "== killed the app on a full disk with the service's reply to its upload held"
[ "$(entries "$small/app")" = 0 ] || fail "an outbox entry was written on a full disk"
cmp -s "$content/media/audio/vr-1.mp3" "$small/app/presentation0.mp3" ||
  fail "the recording is not where the mark holds it"
[ "$(setting "$small/app" pendingUploadAudio)" != NO ] || fail "the mark moved on with nothing kept"
[ "$(listed 3 ex3_elementary)" = 1 ] || fail "the service did not store the upload whose reply was lost"
wait_until 30 "the service to give up the held reply" seen_more_than "$seen"

rm "$small/filler"
start_app freed "$small/app"
# Kept now that there is room, the mark let go, then delivered from the outbox.
wait_until 120 "the held recording to be kept" mark_released "$small/app"
wait_until 60 "the kept upload to be delivered" outbox_empty "$small/app"
end_app TERM
wait_until 30 "the service to log the second send" seen_more_than $((seen + 1))
[ "$(listed 3 ex3_elementary)" = 1 ] || fail "the service lists the recording $(listed 3 ex3_elementary) times"
echo "== killed on a full disk, then freed: listed once under module 3, ex3_elementary"

# ---- no room and no service: what the user is told ---------------------------------------
kill "$service_pid"
declare -A no_room=(
  [EN]="Not sent, and there is no room on this phone to keep it. It is sent when the app starts with free space and a connection; until then no new practice can be saved."
  [TC]="未能傳送，這部手機沒有空間保存這個錄音。騰出空間並連接互聯網後再次開啟應用程式，錄音便會傳送；在此之前不能儲存新的練習。"
  [SC]="未能发送，这部手机没有空间保存这个录音。腾出空间并连接互联网后再次打开应用程序，录音便会发送；在此之前不能保存新的练习。")
for lang in EN TC SC; do
  rm -f "$small/filler"
  leave_vr_recording "$small/app" 1 ex1 elementary "$lang"
  dd if=/dev/zero of="$small/filler" bs=64k 2>/dev/null || true
  cat >"$work/noroom-$lang.script" <<SCRIPT
wait-open Canvas/uploadProblemMsg 120
expect-text Canvas/uploadProblemMsg ${no_room[$lang]}
wait-open Canvas/panelReports/panelReport 10
tap Canvas/panelReports/panelReport/btnCloseReport
wait-closed Canvas/panelReports/panelReport 5
expect-text Canvas/uploadProblemMsg ${no_room[$lang]}
screenshot $work/noroom-$lang.png
quit
SCRIPT
  echo "== run noroom-$lang"
  run_app "$app" "$small/app" "$work/noroom-$lang.script" "$work/noroom-$lang.out" ||
    fail "run noroom-$lang ended with an error; the app's log is in $work/noroom-$lang.out.err"
  cat "$work/noroom-$lang.out"
  [ "$(entries "$small/app")" = 0 ] || fail "an outbox entry was written on a full disk"
done
for lang in EN TC SC; do is_png "$work/noroom-$lang.png"; done
echo "upload kill end to end: ok (screenshots in $work)"
