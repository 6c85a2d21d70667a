#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test. Its exit code is the suite's.
#   LIMNEX_BUILD_DIR   build tree (default: build)
#   LIMNEX_ASAN=1      build and test with AddressSanitizer in build-asan
#   LIMNEX_TSAN=1      build and test with ThreadSanitizer in build-tsan
#   LIMNEX_JOBS        parallel build and test jobs (default: nproc)
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

build_dir=${LIMNEX_BUILD_DIR:-build}
extra=()
if [ "${LIMNEX_ASAN:-0}" = "1" ]; then
  build_dir=${LIMNEX_BUILD_DIR:-build-asan}
  extra+=(-DLIMNEX_ASAN=ON)
  export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
fi
if [ "${LIMNEX_TSAN:-0}" = "1" ]; then
  build_dir=${LIMNEX_BUILD_DIR:-build-tsan}
  extra+=(-DLIMNEX_TSAN=ON)
  export TSAN_OPTIONS="suppressions=$PWD/scripts/tsan.supp ignore_noninstrumented_modules=1 halt_on_error=1${TSAN_OPTIONS:+ $TSAN_OPTIONS}"
fi
werror=OFF
if [ "${CI:-}" = "true" ]; then werror=ON; fi

jobs=${LIMNEX_JOBS:-$(nproc)}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLIMNEX_WERROR="$werror" "${extra[@]}" >/dev/null
cmake --build "$build_dir" -j "$jobs"

# GL and widget tests need a display: a private Xvfb server for the whole run, ctest and then one shuffled
# whole-program run of every test program (scripts/run-suite.sh); the tests that drive the display get one
# each of their own (scripts/own-display.sh). "-noreset": by default the server resets whenever its last
# client leaves, and a test starting during the reset cannot connect.
suite="$PWD/scripts/run-suite.sh"
# The web clients of every test may reach this machine only (127.0.0.0/8 and ::1).
export QVX_NET_LOOPBACK_ONLY=1
cd "$build_dir"
status=0
xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" "$suite" "$jobs" 2>&1 | tee ctest.log || status=$?
# Read the results back from the log as well, in case a pipe hid a status.
if [ "$status" -eq 0 ] && ! grep -q "100% tests passed" ctest.log; then
  status=1
fi
if [ "$status" -eq 0 ] && ! grep -q "Every test program passed its shuffled run." ctest.log; then
  status=1
fi
exit "$status"
