#!/usr/bin/env bash
# Installs every Debian package Verixa needs (only those missing) and builds
# the Release binaries into build/bin. Safe to run again at any time.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libqt6sql6-sqlite libgl1-mesa-dev
  firebird-dev firebird3.0-server firebird3.0-utils
  libsodium-dev libxxhash-dev libgtest-dev libbenchmark-dev qtkeychain-qt6-dev
  xvfb xauth fonts-dejavu-core poppler-utils
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ "${#missing[@]}" -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "setup: installing ${missing[*]}"
  $sudo apt-get update -qq
  # The test server's SYSDBA password is test data; scripts/firebird.sh sets it
  # again on every start from ISC_PASSWORD.
  echo "firebird3.0-server shared/firebird/sysdba_password/first_install password ${ISC_PASSWORD:-verixatest}" \
    | $sudo debconf-set-selections
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

build="${VERIXA_BUILD_DIR:-$here/build}"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)"
