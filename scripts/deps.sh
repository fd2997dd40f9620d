#!/usr/bin/env bash
# Installs, from Debian's archive, whatever the build, the tests, the lab, the Windows cross
# build (mingw-w64, wine) and the package (lintian, help2man, rsvg-convert) need and the machine
# lacks. Sourced by run.sh, test.sh and package.sh.

ipcam_install_missing() {
  local wanted=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    clang libclang-rt-dev
    iproute2 python3 xvfb xauth fonts-noto-cjk
    g++-mingw-w64-x86-64 wine wine64
    lintian help2man librsvg2-bin desktop-file-utils
  )
  local missing=()
  local p
  for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing from Debian's archive: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
