#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package of a configured and built tree with CPack and
# checks it as a packager would: its files, its library dependencies, stripped
# binaries, and the installed quorv and quorv-script answering --version from
# a scratch root.
# Usage: package.sh BUILD_DIR OUT_DIR VERSION
set -euo pipefail
build=$1
out=$2
version=$3

fail() { echo "FAIL: $*"; exit 1; }
rm -rf "$out"
mkdir -p "$out"
cpack -G DEB -B "$out" --config "$build/CPackConfig.cmake" >"$out/cpack.log" 2>&1 ||
  { cat "$out/cpack.log"; fail "cpack"; }
debs=("$out"/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one package: ${debs[*]}"
deb=${debs[0]}
echo "package: $(basename "$deb")"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "version $(dpkg-deb -f "$deb" Version)"

dpkg-deb -c "$deb" | awk '{ print $NF }' | sed 's|^\./|/|' >"$out/contents"
for f in /usr/bin/quorv /usr/bin/quorv-script \
         /usr/share/applications/org.quorv.quorv.desktop \
         /usr/share/metainfo/org.quorv.quorv.metainfo.xml \
         /usr/share/mime/packages/org.quorv.quorv.xml \
         /usr/share/icons/hicolor/16x16/apps/org.quorv.quorv.png \
         /usr/share/icons/hicolor/256x256/apps/org.quorv.quorv.png \
         /usr/share/icons/hicolor/scalable/apps/org.quorv.quorv.svg \
         /usr/share/man/man1/quorv.1 /usr/share/man/man1/quorv-script.1 \
         /usr/share/doc/quorv/LICENSE; do
  grep -qx "$f" "$out/contents" || fail "not in the package: $f"
done

# Computed from the binaries, not written by hand.
depends=$(dpkg-deb -f "$deb" Depends)
echo "depends: $depends"
for lib in libc6 libqt6widgets6 libqt6gui6 libqt6openglwidgets6 libpng16-16; do
  grep -q "$lib" <<<"$depends" || fail "no dependency on $lib"
done

dpkg-deb -x "$deb" "$out/root"
for bin in quorv quorv-script; do
  readelf -S "$out/root/usr/bin/$bin" | grep -qE '\.symtab|\.debug_info' && fail "$bin is not stripped"
done
got=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= "$out/root/usr/bin/quorv" --version)
[ "$got" = "quorv $version" ] || fail "installed quorv --version: $got"
got=$("$out/root/usr/bin/quorv-script" --version)
[ "$got" = "quorv-script $version" ] || fail "installed quorv-script --version: $got"
man -l "$out/root/usr/share/man/man1/quorv.1" >/dev/null 2>&1 || fail "quorv.1 does not format"
echo "package test passed"
