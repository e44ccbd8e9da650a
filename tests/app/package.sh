#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package of a configured and built tree with CPack and
# checks it as a packager would: lintian, its files, its library dependencies,
# stripped and hardened binaries, and the installed quorv and quorv-script
# answering --version from a scratch root.
# Usage: package.sh BUILD_DIR OUT_DIR VERSION [fortified|unfortified]
# (a sanitizer or unoptimised build has no fortified functions to check)
set -euo pipefail
build=$1
out=$2
version=$3
fortified=${4:-fortified}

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
         /usr/share/man/man1/quorv.1.gz /usr/share/man/man1/quorv-script.1.gz \
         /usr/share/doc/quorv/copyright /usr/share/doc/quorv/changelog.gz; do
  grep -qx "$f" "$out/contents" || fail "not in the package: $f"
done

# Computed from the binaries, not written by hand.
depends=$(dpkg-deb -f "$deb" Depends)
echo "depends: $depends"
for lib in libc6 libqt6widgets6 libqt6gui6 libqt6openglwidgets6 libpng16-16; do
  grep -q "$lib" <<<"$depends" || fail "no dependency on $lib"
done

[ "$(dpkg-deb -f "$deb" Recommends)" = "qt6-wayland" ] ||
  fail "recommends: $(dpkg-deb -f "$deb" Recommends)"

# Debian's own checks: no error, no warning, and none of the hardening notes
# (those are only informational, so they are named here).
command -v lintian >/dev/null || fail "lintian is not installed (scripts/install-deps.sh)"
lintian --pedantic --info --no-tag-display-limit "$deb" 2>&1 | grep -v '^running with root' \
  >"$out/lintian" || true
cat "$out/lintian"
if [ "$fortified" = fortified ]; then
  grep -qE '^[EW]: |hardening-' "$out/lintian" && fail "lintian"
else
  grep -E '^[EW]: |hardening-' "$out/lintian" | grep -qv 'hardening-no-fortify-functions' && fail "lintian"
fi

dpkg-deb -x "$deb" "$out/root"
for bin in quorv quorv-script; do
  f=$out/root/usr/bin/$bin
  readelf -S "$f" | grep -qE '\.symtab|\.debug_info|\.comment' && fail "$bin is not stripped"
  # Read-only relocations bound at start, a stack protector, fortified calls.
  readelf -lW "$f" | grep -q GNU_RELRO || fail "$bin: no RELRO"
  readelf -dW "$f" | grep -qE 'FLAGS.*\bNOW\b|BIND_NOW' || fail "$bin: no BIND_NOW"
  syms=$(readelf -W --dyn-syms "$f")
  grep -q '__stack_chk_fail' <<<"$syms" || fail "$bin: no stack protector"
  if [ "$fortified" = fortified ]; then
    grep -qE '__[a-z]+_chk\b' <<<"$syms" || fail "$bin: no fortified functions"
  fi
done
got=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= "$out/root/usr/bin/quorv" --version)
[ "$got" = "quorv $version" ] || fail "installed quorv --version: $got"
got=$("$out/root/usr/bin/quorv-script" --version)
[ "$got" = "quorv-script $version" ] || fail "installed quorv-script --version: $got"
for page in quorv quorv-script; do
  man -l "$out/root/usr/share/man/man1/$page.1.gz" >/dev/null 2>&1 || fail "$page.1 does not format"
done
# The Python module: in Debian's module folder, stripped, with the
# interpreter and numpy it needs, importable from the scratch root.
if grep -q '^QUORV_PYTHON_BUILT:INTERNAL=ON' "$build/CMakeCache.txt"; then
  module=$(grep -E '^/usr/lib/python3/dist-packages/quorv/__init__\.cpython-[0-9]+-.*\.so$' "$out/contents") ||
    fail "the Python module is not in the package"
  readelf -S "$out/root$module" | grep -qE '\.symtab|\.debug_info|\.comment' && fail "the module is not stripped"
  for dep in python3-numpy 'python3 (>= ' 'python3 (<< ' libstdc++6; do
    grep -qF "$dep" <<<"$depends" || fail "no dependency on $dep"
  done
  # A sanitized module needs its runtime (and the C++ one) loaded first.
  preload=
  if readelf -dW "$out/root$module" | grep -q 'libasan'; then
    preload="$(gcc -print-file-name=libasan.so):$(gcc -print-file-name=libstdc++.so)"
  fi
  got=$(LD_PRELOAD=$preload ASAN_OPTIONS=detect_leaks=0 \
    PYTHONPATH="$out/root/usr/lib/python3/dist-packages" /usr/bin/python3 -c \
    'import quorv; print(quorv.__version__, len(quorv.refine([[0, 0], [8, 0], [8, 8], [0, 0]], "sp4")))')
  [ "$got" = "$version 7" ] || fail "the packaged module: $got"
fi
echo "package test passed"
