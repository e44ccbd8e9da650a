#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian packages from debian/ with dpkg-buildpackage, in a copy
# of the source tree made as a fresh checkout would be, and checks them as a
# packager would: lintian, their files, their dependencies (the editor's
# without Python, the module's with it), stripped and hardened binaries with
# their symbols in the -dbgsym packages, and the installed quorv,
# quorv-script and Python module answering from a scratch root.
# Usage: package.sh SOURCE_DIR OUT_DIR VERSION
set -euo pipefail
src=$1
out=$2
version=$3

fail() { echo "FAIL: $*"; exit 1; }
rm -rf "$out"
mkdir -p "$out/src"
# The files of the checkout as they are now, nothing it ignores (no build
# folders).
if git -C "$src" rev-parse --git-dir >/dev/null 2>&1; then
  (cd "$src" && git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
    tar --null -T - -cf -) | tar -C "$out/src" -xf -
else
  tar -C "$src" --exclude=./build -cf - . | tar -C "$out/src" -xf -
fi
jobs=$(nproc)
[ "$jobs" -gt 6 ] && jobs=6
(cd "$out/src" && DEB_BUILD_OPTIONS="nocheck parallel=$jobs" dpkg-buildpackage -us -uc -b) \
  >"$out/build.log" 2>&1 || { tail -50 "$out/build.log"; fail "dpkg-buildpackage"; }

for p in quorv python3-quorv quorv-dbgsym python3-quorv-dbgsym; do
  deb=$out/${p}_${version}_$(dpkg --print-architecture).deb
  [ -f "$deb" ] || fail "no package $p: $(ls "$out")"
  [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "$p: version $(dpkg-deb -f "$deb" Version)"
  dpkg-deb -c "$deb" | awk '{ print $NF }' | sed 's|^\./|/|' >"$out/$p.contents"
  dpkg-deb -x "$deb" "$out/root"
done
arch=$(dpkg --print-architecture)
editor=$out/quorv_${version}_$arch.deb
module_deb=$out/python3-quorv_${version}_$arch.deb

for f in /usr/bin/quorv /usr/bin/quorv-script \
         /usr/share/applications/org.quorv.quorv.desktop \
         /usr/share/metainfo/org.quorv.quorv.metainfo.xml \
         /usr/share/mime/packages/org.quorv.quorv.xml \
         /usr/share/icons/hicolor/16x16/apps/org.quorv.quorv.png \
         /usr/share/icons/hicolor/256x256/apps/org.quorv.quorv.png \
         /usr/share/icons/hicolor/scalable/apps/org.quorv.quorv.svg \
         /usr/share/man/man1/quorv.1.gz /usr/share/man/man1/quorv-script.1.gz \
         /usr/share/doc/quorv/copyright /usr/share/doc/quorv/changelog.gz; do
  grep -qx "$f" "$out/quorv.contents" || fail "not in quorv: $f"
done
grep -q '/dist-packages/' "$out/quorv.contents" && fail "quorv carries the Python module"
for f in "/usr/lib/python3/dist-packages/quorv/__init__.pyi" \
         "/usr/lib/python3/dist-packages/quorv/py.typed" \
         "/usr/lib/python3/dist-packages/quorv-$version.dist-info/METADATA" \
         /usr/share/doc/python3-quorv/copyright; do
  grep -qx "$f" "$out/python3-quorv.contents" || fail "not in python3-quorv: $f"
done
module=$(grep -E '^/usr/lib/python3/dist-packages/quorv/__init__\.cpython-[0-9]+-.*\.so$' \
  "$out/python3-quorv.contents") || fail "the Python module is not in python3-quorv"
# pybind11's licence beside the module that carries its code.
grep -q '^License: BSD-3-Clause$' "$out/root/usr/share/doc/python3-quorv/copyright" ||
  fail "python3-quorv's copyright file does not give pybind11's licence"

# Computed from the binaries, not written by hand; the editor's without
# Python or numpy.
depends=$(dpkg-deb -f "$editor" Depends)
echo "quorv depends: $depends"
for lib in libc6 libqt6widgets6 libqt6gui6 libqt6openglwidgets6 libpng16-16 libcairo2; do
  grep -q "$lib" <<<"$depends" || fail "quorv: no dependency on $lib"
done
grep -qE 'python|numpy' <<<"$depends" && fail "quorv depends on Python"
[ "$(dpkg-deb -f "$editor" Recommends)" = "qt6-wayland" ] ||
  fail "recommends: $(dpkg-deb -f "$editor" Recommends)"
mdepends=$(dpkg-deb -f "$module_deb" Depends)
echo "python3-quorv depends: $mdepends"
for dep in python3-numpy python3-numpy-abi 'python3 (>= ' 'python3 (<< ' libstdc++6; do
  grep -qF "$dep" <<<"$mdepends" || fail "python3-quorv: no dependency on $dep"
done

# Debian's own checks on every package: no error, no warning, none of the
# hardening notes (those are only informational, so they are named here).
command -v lintian >/dev/null || fail "lintian is not installed (scripts/install-deps.sh)"
lintian --pedantic --info --tag-display-limit 0 "$out/quorv_${version}_$arch.changes" 2>&1 |
  grep -v '^running with root' >"$out/lintian" || true
cat "$out/lintian"
grep -qE '^[EWIP]: |hardening-' "$out/lintian" && fail "lintian"

for f in "$out/root/usr/bin/quorv" "$out/root/usr/bin/quorv-script" "$out/root$module"; do
  name=$(basename "$f")
  readelf -S "$f" | grep -qE '\.symtab|\.debug_info' && fail "$name is not stripped"
  # Its symbols in a -dbgsym package, found by its build id.
  id=$(readelf -n "$f" | awk '/Build ID/ { print $3 }')
  [ -n "$id" ] || fail "$name has no build id"
  [ -f "$out/root/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug" ] || fail "$name: no debug symbols"
  # Read-only relocations bound at start, a stack protector, fortified calls.
  readelf -lW "$f" | grep -q GNU_RELRO || fail "$name: no RELRO"
  readelf -dW "$f" | grep -qE 'FLAGS.*\bNOW\b|BIND_NOW' || fail "$name: no BIND_NOW"
  syms=$(readelf -W --dyn-syms "$f")
  grep -q '__stack_chk_fail' <<<"$syms" || fail "$name: no stack protector"
  grep -qE '__[a-z]+_chk\b' <<<"$syms" || fail "$name: no fortified functions"
done
got=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= "$out/root/usr/bin/quorv" --version)
[ "$got" = "quorv $version" ] || fail "installed quorv --version: $got"
got=$("$out/root/usr/bin/quorv-script" --version)
[ "$got" = "quorv-script $version" ] || fail "installed quorv-script --version: $got"
for page in quorv quorv-script; do
  man -l "$out/root/usr/share/man/man1/$page.1.gz" >/dev/null 2>&1 || fail "$page.1 does not format"
done
got=$(PYTHONPATH="$out/root/usr/lib/python3/dist-packages" /usr/bin/python3 -c '
import importlib.metadata, quorv
print(quorv.__version__, importlib.metadata.version("quorv"), len(quorv.refine([[0, 0], [8, 0], [8, 8], [0, 0]], "sp4")))')
[ "$got" = "$version $version 7" ] || fail "the packaged module: $got"
echo "package test passed"
