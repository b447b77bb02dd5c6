#!/usr/bin/env bash
# Runs libFuzzer targets of a fuzz build tree and prints, per target, the executions, the
# coverage reached and the crashes found.
#
#   tools/run-fuzz.sh [--smoke] BUILD_DIR SECONDS [TARGET...]
#
# Without names every target of BUILD_DIR/fuzz runs, REHEARSE_JOBS (default 4) at a time. A
# long run grows a working corpus of its own in BUILD_DIR/fuzz/corpus/TARGET, seeded from the
# committed fuzz/corpus/TARGET and the binary seeds of BUILD_DIR/fuzz/seeds/TARGET; --smoke
# (the CTest smoke test) starts from the seeds alone each time. A crashing, leaking or hanging
# input is kept in BUILD_DIR/fuzz/artifacts/TARGET/ and the exit status is 1.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
smoke=0
if [ "${1:-}" = --smoke ]; then smoke=1; shift; fi
build=${1:?usage: run-fuzz.sh [--smoke] BUILD_DIR SECONDS [TARGET...]}
seconds=${2:?usage: run-fuzz.sh [--smoke] BUILD_DIR SECONDS [TARGET...]}
shift 2
build=$(cd "$build" && pwd)
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for exe in "$build"/fuzz/fuzz_*; do [ -x "$exe" ] && targets+=("${exe##*/fuzz_}"); done
fi

# One target; prints "name execs cov ft corpus crashes status".
run_one() {
  local name=$1 exe=$build/fuzz/fuzz_$1 work artifacts log status args=()
  artifacts=$build/fuzz/artifacts/$name
  mkdir -p "$artifacts" "$build/fuzz/logs"
  log=$build/fuzz/logs/$name.log
  if [ $smoke -eq 1 ]; then
    work=$(mktemp -d)
  else
    work=$build/fuzz/corpus/$name
    mkdir -p "$work"
  fi
  [ -f "$root/fuzz/dict/$name.dict" ] && args+=("-dict=$root/fuzz/dict/$name.dict")
  local seeds=()
  for dir in "$root/fuzz/corpus/$name" "$build/fuzz/seeds/$name"; do [ -d "$dir" ] && seeds+=("$dir"); done
  local before
  before=$(find "$artifacts" -type f | wc -l)
  # A reply that makes a frame take seconds is a hang on a phone: ten seconds is a failure.
  # Inputs may grow to 128 KB, the size of a reply nested tens of thousands of levels deep.
  "$exe" -max_total_time="$seconds" -timeout=10 -max_len=131072 -print_final_stats=1 \
    -artifact_prefix="$artifacts/" "${args[@]}" "$work" "${seeds[@]}" >"$log" 2>&1
  status=$?
  [ $smoke -eq 1 ] && rm -rf "$work"
  local execs cov ft corp crashes
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  corp=$(grep -o 'corp: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  crashes=$(($(find "$artifacts" -type f | wc -l) - before))
  printf '%-24s %10s %7s %7s %7s %8s %s\n' "$name" "${execs:-?}" "${cov:-?}" "${ft:-?}" "${corp:-?}" \
    "$crashes" "$([ $status -eq 0 ] && echo ok || echo "FAILED (see $log)")"
  return $status
}
export -f run_one
export build root seconds smoke

printf '%-24s %10s %7s %7s %7s %8s %s\n' target executions cov ft corpus crashes result
printf '%s\n' "${targets[@]}" | xargs -P "${REHEARSE_JOBS:-4}" -I{} bash -c 'run_one "$@"' _ {}
