#!/usr/bin/env bash
# Runs a command on a virtual display of its own (the sessions' display, not xvfb-run's numbering,
# which races when tests start side by side).
set -euo pipefail
export XDG_RUNTIME_DIR
XDG_RUNTIME_DIR=$(mktemp -d)
chmod 700 "$XDG_RUNTIME_DIR"
# shellcheck source=../../tools/app-session.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../tools/app-session.sh"
trap 'end_session; rm -rf "$XDG_RUNTIME_DIR"' EXIT
start_display
status=0
"$@" || status=$?
exit $status
