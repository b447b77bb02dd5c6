#!/usr/bin/env bash
# A private service: the development service over TLS with the test pair of build/tls, whose
# CA no system trusts. With --extra-ca-file naming that CA, sign-in, the menu page and the
# interpreting module's lecture video all work (the service logs each, the lecture shows two
# different frames); without it each is refused before any request reaches the service:
#   1. trusted: sign in, open and close the menu, play module 2's lecture;
#   2. untrusted: sign-in says there is no connection and stays on its panel; the menu page
#      fails and the no-connection notice shows;
#   3. untrusted video: signed in at a plain loopback service whose catalogue names the TLS
#      service for its media, the lecture is refused.
# Screenshots in the work folder.
# usage: app_private_ca.sh APP SERVICE SAMPLE-CONTENT WORK-FOLDER
set -euo pipefail
app=$1 service=$2 content=$3 work=$4
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=end_to_end_lib.sh
source "$here/end_to_end_lib.sh"
tls=$(cd "$here/../.." && pwd)/build/tls
[ -f "$tls/cert.pem" ] || fail "no TLS pair in $tls (./dev setup makes it)"
prepare_work "$content"

start_service "$service" "$content" "$work/tls-service" --tls-cert "$tls/cert.pem" --tls-key "$tls/key.pem"
tls_origin=$origin
tls_log=$work/tls-service/service.log
[[ $tls_origin == https://* ]] || fail "the service does not speak TLS: $tls_origin"
tls_requests() { grep -c "^$1" "$tls_log" || true; }

to_lecture() {
  cat <<SCRIPT
tap Canvas/panelLanding/interpreting
wait-open $m/panelTOC 10
wait 1
$(to_module2_lecture "\$WORK/\$RUN-lecture")
SCRIPT
}
script() {  # RUN: the script file of that run, from its template on standard input
  sed -e "s|\$WORK|$work|g" -e "s|\$RUN|$1|g" >"$work/$1.script"
}

{
  sign_in_script
  cat <<SCRIPT
wait 2
expect-text Canvas/panelLanding/greetings Hi Demo Student
tap Canvas/panelLanding/topBar/btnMenu
wait 3
screenshot \$WORK/\$RUN-menu.png
web-command webview close://menu
wait 1
$(to_lecture)
quit
SCRIPT
} | script trusted
run_script trusted --extra-ca-file="$tls/cert.pem"
[ "$(tls_requests "POST /service/api/login.php 200")" = 1 ] || fail "trusted: no sign-in"
[ "$(tls_requests "GET /service/menu.php?lang=EN&")" -ge 1 ] || fail "trusted: the menu page was not loaded"
grep -q "^GET /service/menu.php?lang=EN&[^ ]* 200" "$tls_log" || fail "trusted: the menu page was not served"
[ "$(tls_requests "GET /media/video/lecture.mp4")" -ge 1 ] || fail "trusted: the lecture video was not streamed"
cmp -s "$work/trusted-lecture-1.png" "$work/trusted-lecture-2.png" && fail "trusted: the lecture showed the same picture twice"
refusal="certificate of .* is refused\|ERROR video: "
if grep -q "$refusal" "$work/trusted.out.err"; then fail "trusted: $(grep "$refusal" "$work/trusted.out.err" | head -1)"; fi

before=$(wc -l <"$tls_log")
rm -rf "$work/app" && mkdir -p "$work/app"
script untrusted <<SCRIPT
$(sign_in_form_script)
wait-open Canvas/panelNoConnection 15
tap Canvas/panelNoConnection/panelNoConnectionBG/buttonOK
wait-closed Canvas/panelNoConnection 5
expect-open Canvas/panelSignIn
expect-text Canvas/panelSignIn/message
web-command webview $tls_origin/service/menu.php
wait-open Canvas/panelNoConnection 15
screenshot \$WORK/\$RUN-menu.png
quit
SCRIPT
run_script untrusted
[ "$(tail -n +"$((before + 1))" "$tls_log" | grep -c "^POST \|^GET " || true)" = 0 ] ||
  fail "untrusted: a request reached the service: $(tail -n +"$((before + 1))" "$tls_log" | head -3)"
grep -q "the certificate of 127.0.0.1 is refused" "$work/untrusted.out.err" || fail "untrusted: the menu page's refusal is not logged"

# The video alone: the catalogue of a plain loopback service names the TLS service's media.
sed "s|\"Media_baseURL\": \"\${MEDIA}\"|\"Media_baseURL\": \"$tls_origin/media/\"|" "$content/interpreting_new.json" |
  content_with "$content" "$work/tls-media" interpreting_new.json
grep -q "$tls_origin/media/" "$work/tls-media/interpreting_new.json" || fail "the catalogue was not rewritten"
start_service "$service" "$work/tls-media" "$work/service"
before=$(wc -l <"$tls_log")
rm -rf "$work/app" && mkdir -p "$work/app"
{
  sign_in_script
  echo "wait 2"
  to_lecture
  echo "quit"
} | script untrusted-video
run_script untrusted-video
[ "$(tail -n +"$((before + 1))" "$tls_log" | grep -c "^GET /media/video/lecture.mp4" || true)" = 0 ] ||
  fail "untrusted: the lecture video was streamed"
grep -q "ERROR video: Secure connection setup failed" "$work/untrusted-video.out.err" || fail "untrusted: the player's refusal is not logged"

for png in trusted-menu trusted-lecture-1 trusted-lecture-2 untrusted-menu untrusted-video-lecture-1; do
  is_png "$work/$png.png"
done
echo "a private CA: trusted with --extra-ca-file, refused without (screenshots in $work)"
