#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
set -euo pipefail
PKGS=(build-essential cmake pkg-config git
      libsdl2-dev libsdl2-ttf-dev libgl-dev libbullet-dev libcurl4-openssl-dev
      nlohmann-json3-dev libssl-dev libgtest-dev libgmock-dev libbenchmark-dev
      libicu-dev
      fonts-dejavu-core fonts-noto-cjk xvfb xauth mesa-utils libgl1-mesa-dri
      libpng-dev)
# The fuzz targets (scripts/fuzz.sh): clang with libFuzzer and the sanitizers' runtime.
PKGS+=(clang-14 libclang-rt-14-dev)
# Songs: Ogg Vorbis decoding in the game (vorbis-tools, only for regenerating them, is
# installed by scripts/make_songs.py).
PKGS+=(libvorbis-dev)
# The development server: HTTP(S) server, its request database, certificate tools.
PKGS+=(libcpp-httplib-dev libsqlite3-dev sqlite3 openssl)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
