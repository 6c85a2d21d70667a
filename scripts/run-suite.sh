#!/usr/bin/env bash
# The test run of ./test.sh, started from the build tree inside its display: ctest first, then every test
# program once more, whole in one process, with its cases in shuffled order repeated three times. The second
# part catches cases that only pass alone or after others (leftover state, a buffer that replays earlier
# messages, a cache filled by an earlier case). Exit status 0 only when both parts pass.
#   run-suite.sh JOBS
#
# Programs marked serial (a "<program>.serial" file beside them) drive the display: in ctest each of their cases
# runs on a display of its own (scripts/own-display.sh is their launcher), and here each of their shuffled runs
# does, so every run goes side by side with the others. The application's process tests
# (k7paint_app_tests) start the whole application in each case, so their cases hold little state between them:
# their shuffled pass runs once, not three times, split into shards that run side by side, each a process of
# its own with its own display and its own remote-scripting port.
set -uo pipefail
jobs=${1:-1}
status=0
mkdir -p shuffled
own_display="$(cd "$(dirname "$0")" && pwd)/own-display.sh"
export own_display
application_shards=4

# shuffled_run PROGRAM REPEAT [SHARD SHARDS]: one shuffled run of the program (or of one shard of its cases) in
# the program's build folder, the working directory ctest gives its cases. The timeout only stops a hung program.
shuffled_run() {
  local program=$1 repeat=$2 shard=${3:-} shards=${4:-}
  local name log launcher=()
  name=$(basename "$program")
  [ -n "$shard" ] && name="$name.shard-$shard"
  log="$PWD/shuffled/$name.log"
  [ -f "$program.serial" ] && launcher=("$own_display")
  local started=$SECONDS
  if (
    cd "$(dirname "$program")" || exit 1
    if [ -n "$shard" ]; then export GTEST_SHARD_INDEX=$shard GTEST_TOTAL_SHARDS=$shards; fi
    timeout 3600 "${launcher[@]}" "./$(basename "$program")" --gtest_shuffle --gtest_repeat="$repeat"
  ) >"$log" 2>&1; then
    echo "Shuffled run passed: $name ($((SECONDS - started)) s)"
  else
    echo "Shuffled run FAILED: $name (its seeds and failures in $log)"
    grep -E "Randomizing tests' orders|^\[  FAILED  \]|Failure|error:" "$log" | head -40
    return 1
  fi
}
export -f shuffled_run

ctest --output-on-failure -j "$jobs" --timeout 600 || status=$?

# The longest runs start first: the application's shards, then the programs that drive a display, then the rest.
programs=$(find src -name '*_tests' -type f -perm -u+x | sort)
{
  for program in $programs; do
    if [ "$(basename "$program")" = k7paint_app_tests ]; then
      for ((shard = 0; shard < application_shards; ++shard)); do echo "$program 1 $shard $application_shards"; done
    fi
  done
  for program in $programs; do
    [ "$(basename "$program")" != k7paint_app_tests ] && [ -f "$program.serial" ] && echo "$program 3"
  done
  for program in $programs; do [ -f "$program.serial" ] || echo "$program 3"; done
} | xargs -P "$jobs" -L 1 bash -c 'shuffled_run "$@"' _ || status=1

if [ "$status" -eq 0 ]; then
  echo "Every test program passed its shuffled run."
fi
exit "$status"
