#!/usr/bin/env bash
# Speaks the sound table (see its header) into OUTPUT-FOLDER/<path>.mp3: each row's text in
# an English voice (espeak-ng), padded with silence to the row's length, the rows of one path
# joined in order, encoded with lame at 64 kbps, mono 44.1 kHz. A text longer than its row
# stops the build, since timings elsewhere (the legacy timing list) rely on the lengths.
# The folder is emptied first, so a row taken out of the table leaves no stale sound.
#
#   tools/make-sounds.sh TABLE OUTPUT-FOLDER
set -euo pipefail
export LC_ALL=C

table=${1:?usage: make-sounds.sh TABLE OUTPUT-FOLDER}
out=${2:?usage: make-sounds.sh TABLE OUTPUT-FOLDER}
rate=44100
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

ff() { ffmpeg -hide_banner -loglevel error -nostdin -y "$@"; }
samples() { echo $((($(stat -c %s "$1") - 44) / 2)); }  # of a plain 16-bit mono WAV

piece() { # N SECONDS TEXT -> $work/N.wav, exactly SECONDS long
  local n=$1 length text=$3
  length=$(awk -v s="$2" -v r=$rate 'BEGIN { printf "%d", s * r + 0.5 }')
  if [ "$length" -le 0 ]; then
    echo "make-sounds: row $n: the length must be a number of seconds, not $2" >&2
    exit 1
  fi
  if [ -n "$text" ]; then
    espeak-ng -v en-gb -s 150 -w "$work/$n.spoken.wav" "$text"
  else
    ff -f lavfi -i "anullsrc=r=$rate:cl=mono" -t 0.01 "$work/$n.spoken.wav"
  fi
  ff -i "$work/$n.spoken.wav" -af "aresample=$rate,aformat=channel_layouts=mono" -c:a pcm_s16le \
    -fflags +bitexact -map_metadata -1 "$work/$n.plain.wav"
  if [ "$(samples "$work/$n.plain.wav")" -gt "$length" ]; then
    echo "make-sounds: row $n: \"$text\" takes longer than $2 s" >&2
    exit 1
  fi
  ff -i "$work/$n.plain.wav" -af "apad=whole_len=$length,atrim=end_sample=$length" -c:a pcm_s16le \
    -fflags +bitexact -map_metadata -1 "$work/$n.wav"
}

rm -rf "$out"
mkdir -p "$out"
n=0
paths=()
while IFS=$'\t' read -r path seconds text || [ -n "$path" ]; do
  [ -z "$path" ] || [[ "$path" == \#* ]] && continue
  n=$((n + 1))
  piece "$n" "$seconds" "$text"
  list=$work/$(echo "$path" | tr / _).list
  [ -f "$list" ] || paths+=("$path")
  echo "file '$work/$n.wav'" >>"$list"
done <"$table"

for path in "${paths[@]}"; do
  list=$work/$(echo "$path" | tr / _).list
  mkdir -p "$(dirname "$out/$path")"
  ff -f concat -safe 0 -i "$list" -c copy "$work/joined.wav"
  lame --silent -b 64 -m m "$work/joined.wav" "$out/$path.mp3"
done
