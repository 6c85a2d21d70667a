#!/usr/bin/env bash
# The test run of ./test.sh, started from the build tree inside its display: ctest first, then every test
# program once more, whole in one process, with its cases in shuffled order repeated three times. The second
# part catches cases that only pass alone or after others (leftover state, a buffer that replays earlier
# messages, a cache filled by an earlier case). Exit status 0 only when both parts pass.
#   run-suite.sh JOBS
#   run-suite.sh --lane PROGRAM...
set -uo pipefail
jobs=${1:-1}
status=0
mkdir -p shuffled
# Each program runs in its own build folder, the working directory ctest gives its cases.
# The timeout only stops a hung program: the application's process tests alone take about half an hour here.
shuffled_run() {
  local program=$1
  local log
  log="$PWD/shuffled/$(basename "$program").log"
  if (cd "$(dirname "$program")" && timeout 3600 "./$(basename "$program")" --gtest_shuffle --gtest_repeat=3) \
    >"$log" 2>&1; then
    echo "Shuffled run passed: $program"
  else
    echo "Shuffled run FAILED: $program (its seeds and failures in $log)"
    grep -E "Randomizing tests' orders|^\[  FAILED  \]|Failure|error:" "$log" | head -40
    return 1
  fi
}
export -f shuffled_run
# "run-suite.sh --lane PROGRAM…": those programs' shuffled runs one after the other, on the display given.
if [ "$jobs" = "--lane" ]; then
  shift
  failed=0
  for program in "$@"; do shuffled_run "$program" || failed=1; done
  exit "$failed"
fi
ctest --output-on-failure -j "$jobs" --timeout 600 || status=$?

# Programs marked serial (a "<program>.serial" file beside them) drive the shared display and run alone, after
# the others. The application's process tests and the module's own tests, which start the application's
# scripting server on its fixed port, run one after the other on a display of their own, beside the other
# serial programs: they are the longest part of the run.
programs=$(find src -name '*_tests' -type f -perm -u+x | sort)
for program in $programs; do [ -f "$program.serial" ] || echo "$program"; done |
  xargs -P "$jobs" -I{} bash -c 'shuffled_run "$1"' _ {} || status=1
application_programs=()
for program in $programs; do
  case "$program" in src/k7paint/*) [ -f "$program.serial" ] && application_programs+=("$program") ;; esac
done
application_pid=
if [ "${#application_programs[@]}" -gt 0 ]; then
  xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" "$0" --lane "${application_programs[@]}" &
  application_pid=$!
fi
for program in $programs; do
  case "$program" in src/k7paint/*) continue ;; esac
  if [ -f "$program.serial" ]; then shuffled_run "$program" || status=1; fi
done
if [ -n "$application_pid" ]; then wait "$application_pid" || status=1; fi
if [ "$status" -eq 0 ]; then
  echo "Every test program passed its shuffled run."
fi
exit "$status"
