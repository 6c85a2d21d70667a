#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the tools need.
# Only missing packages are installed; apt-get update runs at most once.
set -euo pipefail

PACKAGES=(
  # toolchain and build
  build-essential cmake ninja-build ccache pkg-config git
  # Qt 5
  qtbase5-dev qtbase5-private-dev qtdeclarative5-dev libqt5opengl5-dev libqt5svg5-dev qttools5-dev qttools5-dev-tools
  qtbase5-dev-tools libqt5xmlpatterns5-dev
  # QML modules the script engines import at run time
  qml-module-qtqml qml-module-qtquick2
  # libraries
  libboost-all-dev libhdf5-dev hdf5-tools libfreeimage-dev zlib1g-dev liblz4-dev lz4
  libtinyxml-dev nlohmann-json3-dev libjsoncpp-dev libglew-dev libglu1-mesa-dev libqglviewer-dev-qt5
  libeigen3-dev libassimp-dev assimp-utils libembree-dev libssl-dev libabsl-dev libarchive-dev
  # a matrix library we did not write (the oracle of the camera matrices) and meshes exported by other tools
  libglm-dev assimp-testmodels
  # a MurmurHash3 we did not write (the oracle of the mesh match keys)
  libdigest-murmurhash3-pureperl-perl
  # tests and benchmarks
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  # the SQL the resources database benchmark and its outside check compare against
  libqt5sql5-sqlite sqlite3
  xvfb xauth libgl1-mesa-dri mesa-utils x11-utils xdg-utils xdotool crudini fonts-dejavu-core
  # xsetroot paints the root window a known colour for the colour editor's screen picker test
  x11-xserver-utils
  # readers we did not write, used by tests to check our files
  python3 python3-h5py python3-numpy python3-scipy python3-pil python3-networkx python3-lz4 python3-pyqt5 python3-jsonschema
  imagemagick openexr libxml2-utils unzip glslang-tools p7zip-full
  # WebP for the stored previews (Qt's image-format plug-in) and its reader we did not write
  qt5-image-formats-plugins webp
  # clients of the local JSON server: a command-line one and a real browser
  curl chromium-headless-shell
  # https for the web clients (Qt loads libssl when it first needs it) and the certificates of their TLS test
  libssl3 openssl
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
