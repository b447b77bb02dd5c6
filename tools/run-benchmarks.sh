#!/usr/bin/env bash
# Runs every benchmark that the app tree built; each prints its own figures.
set -euo pipefail
cd "$(dirname "$0")/.."
for b in build/app/bench/*/bench-*; do
  [ -x "$b" ] || continue
  echo "== $b"
  "$b" "$@"
done
for s in bench/*/*.sh; do
  [ -x "$s" ] || continue
  echo "== $s"
  "$s" "$@"
done
