#!/usr/bin/env bash
# The interpreting module's non-VR practice in the real app, end to end against a development
# service with the demo account: module 2, practice, non-VR; the source video plays while the
# microphone records. The microphone is a pipe source on a sound server of the test's own, fed
# in real time with silence and, from the moment the recorder starts, a known spoken sentence.
# At the end the practice is saved: the app encodes, transcribes with the installed en-us model
# and uploads; the saved-recordings list opens with the new recording, which is played, under
# the practice report. The sentence starts a chosen time after the recorder, so the report's
# ear-voice span of the source's first segment is known to the test (from the recording, which
# also holds the capture's latency).
# Asserts on what the service stored (an MP3 at 44100 Hz mono 64 kbps about the video's length,
# a transcript holding most of the sentence's words) and on the requests it saw; leaves
# screenshots of the ready overlay, the running practice, the end overlay, the list and the
# report (and the report again from "My reports" in each language).
# usage: app_nonvr_practice.sh APP SERVICE SAMPLE-CONTENT WORK-FOLDER [SPEECH-WAV SENTENCE]
set -euo pipefail
app=$1 service=$2 content=$3 work=$4
data=/usr/share/pocketsphinx/test/data/librivox
speech=${5:-$data/sense_and_sensibility_01_austen_64kb-0870.wav}
sentence=${6:-and mister john dashwood had then leisure to consider how much there might be prudently in his power to do for them}
# shellcheck source=end_to_end_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/end_to_end_lib.sh"
[ -f "$speech" ] || fail "no spoken sentence at $speech"

prepare_work "$content"
# A phone away from UTC: the report and the saved recordings show its local time.
export TZ=Asia/Hong_Kong
start_test_microphone
log=$work/nonvr.out.err
delay=1.0
feed_microphone "$speech" "$log" "$delay"
start_service "$service" "$content" "$work/service" || fail "the service did not start"

home=$m/panelModule

# In one language: the ready overlay, the answers panel's documents, the module home's link
# controls and both link panels; from the table of contents back to it.
in_language() {  # BUTTON CODE
  cat <<SCRIPT
tap $m/panelTOC/toogleLanguage/$1
wait 1
tap $modules/btnModule2
wait 1
screenshot $work/module-$2.png
tap $home/btnQuestionnaire
wait-open $m/panelQuestionnaire 5
wait 1
screenshot $work/questionnaires-$2.png
tap $m/topBar/btnBack
wait 1
tap $home/btnSurvey
wait-open $m/panelSurvey 5
wait 1
screenshot $work/surveys-$2.png
tap $m/topBar/btnBack
wait 1
$(to_ready)
screenshot $work/ready-$2.png
tap $nonvr/panelNonVRReady/nonVRInstruction/btnCancelReady
wait-open $icons 5
wait 1
screenshot $work/icons-$2.png
tap $icons/btnSavedRecording
wait-open $cell 10
wait-closed Canvas/panelLoading 10
wait 2
screenshot $work/saved-$2.png
tap $cell/btnPlay
wait-open $cell/progress 20
wait 2
screenshot $work/saved-playing-$2.png
tap $cell/btnStop
wait 1
tap $m/topBar/btnBack
wait-open $icons 5
wait 1
tap $icons/btnMyReports
wait-open Canvas/panelReports/panelReportList 5
wait 1
screenshot $work/my-reports-$2.png
tap Canvas/panelReports/panelReportList/reportListView/reportListContent/reportRow
wait-open Canvas/panelReports/panelReport 5
wait 1
screenshot $work/report-$2.png
tap Canvas/panelReports/panelReport/btnCloseReport
wait 1
tap Canvas/panelReports/panelReportList/btnCloseList
wait 1
tap $icons/btnAnswers
wait-open $practice/panelAnswers 5
wait-closed Canvas/panelLoading 10
wait 2
screenshot $work/answers-$2.png
$(back_to_toc)
SCRIPT
}

cat >"$work/nonvr.script" <<SCRIPT
$(to_interpreting_toc)
tap $modules/btnModule2
wait 1
$(to_ready)
screenshot $work/ready.png
tap $nonvr/panelNonVRReady/nonVRInstruction/btnStart
wait-closed $nonvr/panelNonVRReady 5
wait 2
expect-open $nonvr/imageRecording
expect-picture $nonvr/imageRecording EN/btn_recording_on
screenshot $work/running-1.png
wait 2
screenshot $work/running-2.png
wait-open $nonvr/panelEndNonVR 20
wait 1
screenshot $work/end.png
tap $nonvr/panelEndNonVR/nonVREndInstruction/btnSave
screenshot $work/saving.png
wait-open $cell 90
wait-closed Canvas/panelLoading 30
wait 1
screenshot $work/list.png
wait-open Canvas/panelReports/panelReport 30
wait 1
screenshot $work/report.png
tap Canvas/panelReports/panelReport/btnCloseReport
wait 1
tap $cell/btnPlay
wait 1
expect-open $cell/btnStop
wait 1
tap $cell/btnStop
wait 1
$(back_to_toc)
$(in_language btnEnglish en)
$(in_language btnTraditional tc)
$(in_language btnSimplified sc)
quit
SCRIPT
run_script nonvr

slog=$work/service/service.log
grep -q "^GET /media/video/practice-1.mp4" "$slog" || fail "the source video was not streamed"
[ "$(requests "POST /service/api/upload_audio.php 200")" = 1 ] || fail "expected one accepted upload"
cmp -s "$work/running-1.png" "$work/running-2.png" && fail "the running practice showed one picture"
read -r file transcript vrmode < <(python3 -c '
import sqlite3, sys
row = sqlite3.connect(sys.argv[1]).execute(
    "SELECT file, transcript, vrmode FROM recordings ORDER BY id DESC LIMIT 1").fetchone()
print(row[0], repr(row[1]).replace(" ", "_"), row[2])' "$work/service/rehearse.sqlite")
stored=$work/service/recordings/$file
[ -f "$stored" ] || fail "the service did not keep the upload ($file)"
cmp -s "$stored" "$work/app/presentation0.mp3" || fail "the upload is not the app's presentation0.mp3"
[ "$vrmode" = no ] || fail "vrmode was $vrmode"
format=$(ffprobe -v error -select_streams a:0 -show_entries stream=codec_name,sample_rate,channels,bit_rate \
  -of csv=p=0 "$stored")
[ "$format" = "mp3,44100,1,64000" ] || fail "the upload is $format, not MP3 at 44100 Hz mono 64 kbps"
seconds=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$stored")
video=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$content/media/video/practice-1.mp4")
python3 -c 'import sys; a, b = map(float, sys.argv[1:]); sys.exit(abs(a - b) > 1.5)' "$seconds" "$video" ||
  fail "the recording lasts $seconds s, the video $video s"
heard=$(python3 -c '
import ast, sys
said = set(sys.argv[2].split())
got = set(ast.literal_eval(sys.argv[1].replace("_", " ")).split())
print(len(said & got), len(said))' "$transcript" "$sentence")
read -r hit total <<<"$heard"
echo "transcript: $transcript ($hit of $total words of the sentence)"
[ $((hit * 2)) -ge "$total" ] || fail "the transcript holds $hit of the sentence's $total words"
grep -q "transcription made while recording" "$log" ||
  fail "the upload's transcript was not the one made while recording"
grep -q "^GET /service/recordings/$file" "$slog" || fail "the new recording was not fetched to play"
# Where speech starts in a file: the end of its opening silence, or 0.
onset() {
  ffmpeg -hide_banner -nostats -i "$1" -af silencedetect=noise=-40dB:d=0.05 -f null - 2>&1 |
    python3 -c '
import re, sys
text = sys.stdin.read()
first = re.search(r"silence_start: (-?[0-9.]+)", text)
end = re.search(r"silence_end: ([0-9.]+)", text)
print(end.group(1) if first and float(first.group(1)) <= 0.01 and end else 0)'
}
reports=("$work"/app/reports/*.json)
[ -f "${reports[0]}" ] || fail "the practice left no report in $work/app/reports"
# The recorder starts 0.2 s before the video. The lag is taken from where the sentence starts in
# the recording itself: the sound server's pipe and the capture add their own latency to the
# delay the feeder chose, and the report can only see the recording.
source_onset=$(onset "$content/media/video/practice-1.mp4")
heard_onset=$(onset "$work/app/presentation0.mp3")
expected=$(python3 -c 'import sys; h, v = map(float, sys.argv[1:]); print(round(h - 0.2 - v, 3))' \
  "$heard_onset" "$source_onset")
latency=$(python3 -c 'import sys; h, d, s = map(float, sys.argv[1:]); print(round(h - d - s, 3))' \
  "$heard_onset" "$delay" "$(onset "$speech")")
lag=$(python3 -c '
import json, sys
lags = json.load(open(sys.argv[1])).get("earVoice", {}).get("lags", [])
print(lags[0] if lags and lags[0] is not None else "none")' "${reports[0]}")
echo "ear-voice span of the first source segment: $lag s; in the recording $expected s" \
  "(the feeder's delay $delay s, the capture's latency $latency s)"
python3 -c '
import sys
lag, expected = sys.argv[1:]
sys.exit(lag == "none" or abs(float(lag) - float(expected)) > 0.3)' "$lag" "$expected" ||
  fail "the report's ear-voice span is $lag s, not within 0.3 s of $expected s"
for png in ready running-1 running-2 end saving list report; do is_png "$work/$png.png"; done
for code in en tc sc; do
  for png in module questionnaires surveys ready icons saved saved-playing answers my-reports report; do
    is_png "$work/$png-$code.png"
  done
done
echo "non-VR practice end to end: ok (screenshots in $work)"
