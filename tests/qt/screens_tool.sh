#!/usr/bin/env bash
# tools/screens.sh without the real app: its command line (what it refuses, and that it refuses
# before it touches anything), and a run whose app fails at the second screen, which must end
# non-zero naming that screen. The app and the service are stand-ins in a build tree of the
# test's own; the display and the sound server are the real helpers'.
# usage: screens_tool.sh WORK-FOLDER
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
tool=$here/../../tools/screens.sh
work=$1
rm -rf "$work" && mkdir -p "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }

# The stand-ins: a service that says where it serves and waits, and an app that takes the first
# screenshot of its script and then fails the way a script step does.
fake=$work/build
mkdir -p "$fake/apps/rehearse" "$fake/apps/rehearse-service"
cat >"$fake/apps/rehearse-service/rehearse-service" <<'SH'
#!/usr/bin/env bash
echo "serving http://127.0.0.1:9/service/ (stand-in)"
exec sleep 600
SH
cat >"$fake/apps/rehearse/rehearse" <<'SH'
#!/usr/bin/env bash
while [ $# -gt 0 ]; do [ "$1" = --script ] && script=$2; shift; done
shot=$(sed -n 's/^screenshot //p' "$script" | head -n 1)
mkdir -p "$(dirname "$shot")" && : >"$shot"
echo "FAIL    1.000 s  wait-open Canvas/panelSignIn 60: not open"
exit 1
SH
chmod +x "$fake"/apps/*/*

# ARGUMENTS… -> the status and a part of what the tool says.
cases=(
  "0|usage:|--help"
  "2|unknown argument --bogus|--bogus"
  "2|unknown language XX|--langs XX"
  "2|no language given|--langs ''"
  "2|usage:|--out"
  "1|is not built|--out $work/never --langs EN"
)
for row in "${cases[@]}"; do
  IFS='|' read -r want says args <<<"$row"
  status=0
  eval "REHEARSE_BUILD=$work/nothing \"$tool\" $args" >"$work/said" 2>&1 || status=$?
  [ "$status" = "$want" ] || fail "screens.sh $args ended with $status, not $want: $(cat "$work/said")"
  grep -qF -- "$says" "$work/said" || fail "screens.sh $args did not say \"$says\": $(cat "$work/said")"
done
[ ! -e "$work/never" ] || fail "a refused command line made its output folder"

status=0
REHEARSE_BUILD=$fake "$tool" --out "$work/gallery" --langs EN >"$work/said" 2>&1 || status=$?
[ "$status" = 1 ] || fail "a run whose app fails ended with $status: $(cat "$work/said")"
grep -qF 'could not reach the screen "Sign-in" (signin) in EN' "$work/said" ||
  fail "the failed run did not name the screen: $(cat "$work/said")"
grep -qF "wait-open Canvas/panelSignIn 60: not open" "$work/said" ||
  fail "the failed run did not show the failed step: $(cat "$work/said")"
echo "screens tool: ok"
