#!/usr/bin/env bash
# Makes the Debian package of IP Camera Finder (installing what is missing): a Release build of
# the two programs with Debian's hardening flags, CPack, then lintian, which fails the script on
# an error. The package lands in build/package/ (ipcamfinder_<version>-1_<arch>.deb).
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
ipcam_install_missing

jobs=$(nproc 2>/dev/null || echo 2)
build=build/package
# Debian's flags: fortified functions, stack protection, full RELRO and immediate binding.
# No debugging information: the packaged programs are stripped, and without it the build takes
# about 40% less time.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
export DEB_CXXFLAGS_MAINT_STRIP=-g
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags="$(dpkg-buildflags --get LDFLAGS)"
# Given on every run, so that a build folder made with other flags follows them.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DIPCAM_TESTS=OFF -DIPCAM_BENCH=OFF -DIPCAM_PACKAGE=ON \
  -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
  -DCMAKE_SHARED_LINKER_FLAGS="$ldflags" -DCMAKE_STRIP="$PWD/packaging/strip.sh" >/dev/null
cmake --build "$build" --parallel "$jobs"
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/*.deb)
echo "== $deb"
dpkg-deb --field "$deb"
echo "== lintian"
lintian --allow-root --fail-on error --display-info "$deb"
echo "== lintian found no error"
