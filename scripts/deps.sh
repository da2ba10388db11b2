#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and run; with the
# argument "fuzz", also clang and its runtime libraries with libFuzzer (scripts/fuzz.sh).
# Idempotent: apt is only touched when something is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  libsqlite3-dev libplist-dev libicu-dev nlohmann-json3-dev
  libcairo2-dev libpango1.0-dev librsvg2-dev libfontconfig-dev libfreetype-dev
  libsdl2-dev libopenal-dev libopenal1 libsndfile1-dev
  fonts-roboto-unhinted
  xvfb xauth
)
if [ "${1:-}" = fuzz ]; then
  packages+=(clang libclang-rt-dev)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
