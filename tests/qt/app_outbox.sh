#!/usr/bin/env bash
# Uploads that do not arrive, in the real app against the development service:
#   a signed-in session leaves a VR recording to upload; the service is stopped while the app
#   sends it (a proxy in front of it closes its port as the upload's request arrives): the app
#   says so over everything, the report that opens meanwhile too (a tap on the message lands on
#   it), and the recording and its form are in the outbox, without the token;
#   the service is started again: the app's next start delivers the recording, which the
#   service then lists exactly once, under the VR practice's own module and exercise, and the
#   outbox is empty;
#   a refused entry waits in the saved-recordings list's row (screenshots in EN, TC and SC),
#   and "send again" delivers it;
#   with no service at all the message shows in TC and SC too.
# Leaves screenshots in the work folder.
# usage: app_outbox.sh APP SERVICE SAMPLE-CONTENT WORK-FOLDER
set -euo pipefail
app=$1 service=$2 content=$3 work=$4
here=$(dirname "${BASH_SOURCE[0]}")
# shellcheck source=end_to_end_lib.sh
source "$here/end_to_end_lib.sh"

kept="Not sent. The recording is kept on this phone and will be sent when the service can be reached."
row=$list/outboxRow
outbox=$work/app/outbox

prepare_work "$content"
start_service "$service" "$content" "$work/service" || fail "the service did not start"
service_origin=$origin
service_pid=${session_pids[-1]}

entry_field() {  # ENTRY KEY: a value of the entry's stored form
  python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))[sys.argv[2]])' \
    "$outbox/$1/form.json" "$2"
}
entries() { find "$outbox" -mindepth 1 -maxdepth 1 -name '[0-9]*' 2>/dev/null | wc -l; }

# ---- signed in once, then the service goes away in the middle of the upload ----------------
{ sign_in_script; echo "wait 2"; echo quit; } >"$work/signin.script"
run_script signin

python3 "$here/cut_off_proxy.py" "${service_origin##*:}" "$service_pid" \
  "POST /service/api/upload_audio.php" "$work/proxy.port" >"$work/proxy.out" 2>&1 &
session_pids+=($!)
until [ -s "$work/proxy.port" ]; do kill -0 "${session_pids[-1]}" 2>/dev/null || break; sleep 0.05; done
[ -s "$work/proxy.port" ] || fail "the proxy did not start"
origin=http://127.0.0.1:$(cat "$work/proxy.port")

leave_vr_recording EN
cat >"$work/cutoff.script" <<SCRIPT
wait-open Canvas/panelLanding 60
wait-open Canvas/uploadProblemMsg 120
expect-text Canvas/uploadProblemMsg $kept
tap Canvas/uploadProblemMsg
screenshot $work/message-en.png
wait-open Canvas/panelReports/panelReport 30
tap Canvas/uploadProblemMsg
screenshot $work/message-over-report.png
wait-closed Canvas/panelLoading 30
quit
SCRIPT
run_script cutoff
is_png "$work/message-over-report.png"
grep -q "cut off" "$work/proxy.out" || fail "the upload never reached the proxy"
kill -0 "$service_pid" 2>/dev/null && fail "the service is still running"
[ "$(entries)" = 1 ] || fail "expected one outbox entry, found $(entries)"
entry=$(basename "$(find "$outbox" -mindepth 1 -maxdepth 1 -name '[0-9]*')")
cmp -s "$work/app/presentation0.mp3" "$outbox/$entry/recording.mp3" ||
  fail "the outbox holds another recording than the one uploaded"
token=$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["token"])' "$work/app/prefs.json")
[ -n "$token" ] || fail "the session has no token"
! grep -rqF "$token" "$outbox" || fail "the token is stored in the outbox"
[ "$(entry_field "$entry" path)" = api/upload_audio.php ] || fail "the entry goes elsewhere"
python3 - "$outbox/$entry/form.json" <<'PY' || fail "the entry's parts are not the upload's"
import json, sys
form = json.load(open(sys.argv[1]))
names = [name for name, _ in form["fields"]]
assert names == ["deviceid", "token", "module", "ex", "audiotext", "vrmode", "userid",
                 "uploadid"], names
fields = dict(form["fields"])
assert (fields["module"], fields["ex"]) == ("3", "ex2_advanced"), fields
assert form["file"] == {"field": "audio", "fileName": "presentation0.mp3",
                        "contentType": "application/octet-stream"}, form["file"]
PY

# ---- the service back: the next start delivers it, once ----------------------------------
start_service "$service" "$content" "$work/service" || fail "the service did not start again"
# A refused upload of module 2 waits beside it: the automatic occasions leave it alone.
refused=$(printf '%08d' $((10#$entry + 1)))
cp -r "$outbox/$entry" "$outbox/$refused"
python3 - "$outbox/$refused/form.json" <<'PY'
import json, sys
form = json.load(open(sys.argv[1]))
form["refusedStatus"] = 401
# Another upload: its own module and id.
form["fields"] = [[n, "2" if n == "module" else "0" * 32 if n == "uploadid" else v]
                  for n, v in form["fields"]]
json.dump(form, open(sys.argv[1], "w"))
PY

# From the table of contents to module 2's saved recordings, the row on show.
to_list() {
  cat <<SCRIPT
tap $modules/btnModule2
wait 1
$(to_practice_panel)
tap $icons/btnSavedRecording
wait-open $row 10
wait 1
SCRIPT
}
# The list in one language, then back to the table of contents.
list_in() {  # BUTTON CODE
  cat <<SCRIPT
tap $m/panelTOC/toogleLanguage/$1
wait 1
$(to_list)
screenshot $work/row-$2.png
$(back_to_toc)
SCRIPT
}
cat >"$work/delivered.script" <<SCRIPT
wait-open Canvas/panelLanding 60
wait 5
tap Canvas/panelLanding/interpreting
wait-open $m/panelTOC 10
wait 1
$(list_in btnTraditional tc)
$(list_in btnSimplified sc)
$(list_in btnEnglish en)
$(to_list)
tap $row/btnSendAgain
wait-closed $row 20
wait 1
screenshot $work/row-sent.png
quit
SCRIPT
run_script delivered

log=$work/service/service.log
[ "$(requests "POST /service/api/upload_audio.php 200")" = 2 ] ||
  fail "expected the two kept uploads to arrive once each"
[ "$(entries)" = 0 ] || fail "the outbox still holds $(entries) entries"
userid=$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["userid"])' "$work/app/prefs.json")
listed() {  # MODULE EX: how many recordings the service lists under them
  curl -sf "$origin/service/api/get_saved_record.php" --data-urlencode "deviceid=$(cat "$work/app/device-id")" \
    --data-urlencode "token=$token" --data-urlencode "module=$1" \
    --data-urlencode "ex=$2" --data-urlencode "userid=$userid" |
    python3 -c 'import json, sys; print(len(json.load(sys.stdin)["data"]))'
}
[ "$(listed 3 ex2_advanced)" = 1 ] || fail "the service lists the delivered recording $(listed 3 ex2_advanced) times"
[ "$(listed 0 ex1_elementary)" = 0 ] || fail "the VR recording is filed under module 0"

# ---- no service at all: the message in the other languages -------------------------------
kill "${session_pids[-1]}"
refuse_port || fail "no refusing port"
origin=http://127.0.0.1:$refused_port
declare -A message=([TC]="未能傳送。錄音已保存在這部手機上，可以連接服務時便會傳送。"
  [SC]="未能发送。录音已保存在这部手机上，可以连接服务时便会发送。")
for lang in TC SC; do
  leave_vr_recording $lang
  cat >"$work/offline-$lang.script" <<SCRIPT
wait-open Canvas/uploadProblemMsg 120
expect-text Canvas/uploadProblemMsg ${message[$lang]}
screenshot $work/message-$lang.png
quit
SCRIPT
  run_script "offline-$lang"
done
# The same recording left twice is one upload.
[ "$(entries)" = 1 ] || fail "the offline upload was not kept once: $(entries) entries"
for png in message-en message-TC message-SC row-en row-tc row-sc row-sent; do is_png "$work/$png.png"; done
echo "outbox end to end: ok (screenshots in $work)"
