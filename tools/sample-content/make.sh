#!/usr/bin/env bash
# Makes the sample content the development service serves: catalogues and link tables of
# both modules, the pages they name, the legacy timing list, and small media (videos with a
# spoken English track, source audio, slides, documents, pictures), all generated here with
# ffmpeg and espeak-ng. Nothing is downloaded.
#
#   tools/sample-content/make.sh OUTDIR
#
# Documents name addresses with placeholders that the service fills in for each request:
# ${SERVICE}, ${SITE}, ${LEGACY} (the three base addresses), ${MEDIA} (media base) and
# ${HOST} (host:port as the client reached the service).
set -euo pipefail
export LC_ALL=C

out=${1:?usage: make.sh OUTDIR}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
mkdir -p "$out"
out=$(cd "$out" && pwd)
media=$out/media
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$media"/{video,audio,docs,pictures,slides/pitch,slides/report}

ff() { ffmpeg -hide_banner -loglevel error -nostdin -y "$@"; }

# A label on pictures and videos when a font is at hand; plain colour otherwise.
font=$(fc-match -f '%{file}' 'DejaVu Sans' 2>/dev/null || true)
label() { # TEXT SIZE -> ",drawtext=..." or nothing
  [ -n "$font" ] && [ -f "$font" ] || return 0
  printf ",drawtext=fontfile=%s:text='%s':fontsize=%s:fontcolor=white:x=(w-text_w)/2:y=(h-text_h)/2" "$font" "$1" "$2"
}

speech() { # NAME TEXT -> $work/NAME.wav, English voice at 44.1 kHz mono
  espeak-ng -v en-gb -s 150 -w "$work/$1.raw.wav" "$2"
  ff -i "$work/$1.raw.wav" -ac 1 -ar 44100 "$work/$1.wav"
}

mp3() { # NAME TEXT OUT
  speech "$1" "$2"
  ff -i "$work/$1.wav" -c:a libmp3lame -b:a 64k "$3"
}

# The non-VR practice ends when its video has stopped after frame 200, so practice videos
# run 10 s at 25 frames per second (250 frames).
video() { # NAME SECONDS TITLE TEXT
  speech "$1" "$4"
  ff -f lavfi -i "testsrc2=size=320x180:rate=25:duration=$2" -i "$work/$1.wav" \
    -filter_complex "[0:v]format=yuv420p$(label "$3" 20)[v];[1:a]apad[a]" -map '[v]' -map '[a]' -t "$2" \
    -c:v libx264 -preset ultrafast -crf 32 -c:a aac -b:a 64k -movflags +faststart "$media/video/$1.mp4"
}

picture() { # OUT SIZE COLOUR TEXT [TEXT_PIXELS]
  ff -f lavfi -i "color=c=$3:size=$2" -vf "format=rgb24$(label "$4" "${5:-28}")" -frames:v 1 "$1"
}

# A one-page PDF written by hand: the catalogue's documents only need to be real PDFs.
pdf() { # OUT TITLE LINE
  local stream objs=() body="" offset xref n
  stream="BT /F1 22 Tf 72 760 Td ($2) Tj 0 -40 Td /F1 12 Tf ($3) Tj ET"
  objs[1]="<< /Type /Catalog /Pages 2 0 R >>"
  objs[2]="<< /Type /Pages /Kids [3 0 R] /Count 1 >>"
  objs[3]="<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>"
  objs[4]="<< /Length ${#stream} >>"$'\n'"stream"$'\n'"$stream"$'\n'"endstream"
  objs[5]="<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"
  body="%PDF-1.4"$'\n'
  xref="0000000000 65535 f "$'\n'
  for n in 1 2 3 4 5; do
    offset=${#body}
    xref+=$(printf '%010d 00000 n ' "$offset")$'\n'
    body+="$n 0 obj"$'\n'"${objs[$n]}"$'\n'"endobj"$'\n'
  done
  offset=${#body}
  printf '%sxref\n0 6\n%strailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n%s\n%%%%EOF\n' "$body" "$xref" "$offset" > "$1"
}

# --- media -----------------------------------------------------------------------------
video lecture 12 "Lecture" "Welcome to the interpreting course. In this lecture we look at note taking and memory."
video intro 4 "Introduction" "In this exercise you will interpret a short speech about city transport."
video practice-1 10 "Practice one" "Good morning everyone. Our city will open two new bus lines next year. They connect the university with the harbour and the airport."
video practice-2 10 "Practice two" "Ladies and gentlemen, thank you for coming. Today I will present the results of our survey on water use in schools."
video speaking-lecture 4 "Public speaking" "A good speech has a clear opening, three main points and a short ending."
mp3 vr-1 "Welcome to the conference on clean energy. Solar power now supplies one fifth of our electricity." "$media/audio/vr-1.mp3"
mp3 vr-2 "The committee has approved the budget for the new library. Building work will start in the spring." "$media/audio/vr-2.mp3"
# The legacy server's voice track is the app's own, so that practice_scene.json's pause points
# fall at the end of its questions.
"$here/../make-sounds.sh" "$here/../../assets/sounds.tsv" "$work/sounds"
cp "$work/sounds/audio/legacyVoice.mp3" "$media/audio/legacy-voice.mp3"

for i in 0 1 2; do picture "$media/slides/pitch/$i.jpg" 640x360 navy "Pitch slide $((i + 1))" 72; done
for i in 0 1 2 3; do picture "$media/slides/report/$i.jpg" 640x360 darkgreen "Report slide $((i + 1))" 72; done
picture "$media/pictures/avatar.png" 256x256 0xE07A5F "Me"
# The message button's picture: an envelope on the top bar's own colour, so it reads as the
# news it opens rather than a square of its own.
icons=/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf
if [ -f "$icons" ]; then
  mail=$'\xee\x85\x98'  # U+E158, the envelope, as UTF-8 bytes (the script runs in the C locale)
  ff -f lavfi -i "color=c=0x1B6580:size=128x128" -vf "format=rgb24,drawtext=fontfile=$icons:text=$mail:fontsize=84:fontcolor=white:x=(w-text_w)/2:y=(h-text_h)/2" -frames:v 1 "$media/pictures/newmessage.png"
else
  ff -f lavfi -i "color=c=0x1B6580:size=128x128" -frames:v 1 "$media/pictures/newmessage.png"
fi

pdf "$media/docs/user-guide.pdf" "Rehearse user guide" "Sign in, choose a module, practise, and listen to your saved recordings."
pdf "$media/docs/glossary.pdf" "Glossary" "harbour - port; timetable - schedule; fare - ticket price"
pdf "$media/docs/glossary-2.pdf" "Glossary, example 2" "budget - planned spending; committee - group that decides"
pdf "$media/docs/sttt.pdf" "STTT" "Source text, target text and your notes side by side."
pdf "$media/docs/self-assessment.pdf" "Self-assessment form" "Accuracy 1-5, fluency 1-5, delivery 1-5, notes."

# --- documents -------------------------------------------------------------------------
cp "$here"/*.json "$out/"
