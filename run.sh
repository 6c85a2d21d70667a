#!/usr/bin/env bash
# Installs what is missing, builds, and starts the application with the given arguments.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh
build_dir=${LIMNEX_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build_dir" -j "${LIMNEX_JOBS:-$(nproc)}"

app="$build_dir/src/k7paint/TavrelLimnex"
if [ ! -x "$app" ]; then
  echo "Tavrel Limnex has no application entry point yet: the libraries and their tests are built (see README.md)."
  exit 0
fi
exec "$app" "$@"
