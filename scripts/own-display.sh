#!/usr/bin/env bash
# Runs a command on an X display of its own: a private Xvfb server for the command's life, its number chosen by
# the server among the free ones (-displayfd), so that any number of these run side by side. Tests that drive the
# display (the pointer, the focus, other programs' windows) run through it instead of one at a time on a shared
# display. The command's exit status is this script's.
#   own-display.sh COMMAND [ARGUMENT...]
# A gtest program asked only for its list of tests needs no display: it runs directly.
set -uo pipefail
for argument in "$@"; do
  if [ "$argument" = "--gtest_list_tests" ]; then exec "$@"; fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/own-display-XXXXXX")
xvfb=
cleanup() {
  if [ -n "$xvfb" ]; then
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT

mkfifo "$work/number"
# "-noreset": by default the server resets whenever its last client leaves, and a client connecting during the
# reset fails.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -noreset -nolisten tcp 3>"$work/number" 2>"$work/xvfb.log" &
xvfb=$!
# The server writes its number once it accepts connections; nothing when it fails to start.
number=
read -r -t 60 number <"$work/number"
if [ -z "$number" ]; then
  echo "own-display.sh: Xvfb did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
DISPLAY=":$number" "$@"
