#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; does nothing when all are present.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl1-mesa-dev qt6-translations-l10n libqt6sql6-sqlite
  libgtest-dev libgmock-dev libbenchmark-dev libssl-dev
  libzip-dev libpugixml-dev libxlsxwriter-dev libgsf-1-dev libshp-dev
  fonts-wqy-microhei xvfb xauth libxcb1-dev
  python3 python3-openpyxl python3-dbfread poppler-utils libreoffice-calc-nogui openssl
  clang clang-tidy libclang-rt-14-dev time
  python3-markdown qt6-svg-dev desktop-file-utils shared-mime-info dpkg-dev xdotool imagemagick
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
