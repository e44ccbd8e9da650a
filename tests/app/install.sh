#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# `cmake --install` to a prefix registers the file type, the desktop entry
# and the icons with the prefix's caches, and the uninstall target removes
# what the install made and nothing else: into an empty prefix, into one
# whose caches were there before (they keep their other entries), installed
# twice, and staged in DESTDIR (caches are left to the package).
# Usage: install.sh BUILD_DIR OUT_DIR
set -euo pipefail
build=$1
out=$2
fail() { echo "FAIL: $*"; exit 1; }
rm -rf "$out"
mkdir -p "$out"
listing() { (cd "$1" && find . -printf '%p %y\n' | sort); }
install_to() { cmake --install "$build" --prefix "$1" >"$out/install.log" 2>&1 || { cat "$out/install.log"; fail "install"; }; }
uninstall() { cmake --build "$build" --target uninstall >"$out/uninstall.log" 2>&1 || { cat "$out/uninstall.log"; fail "uninstall"; }; }
registered() {
  local data=$1/share
  [ -f "$data/mime/application/x-quorv-points.xml" ] || fail "the file type is not in $data/mime"
  grep -q 'application/x-quorv-points:\*\.qpts' "$data/mime/globs2" || fail "no *.qpts glob"
  grep -q '^application/x-quorv-points=.*org\.quorv\.quorv\.desktop' \
    "$data/applications/mimeinfo.cache" || fail "the desktop entry does not open the type"
  [ -f "$data/icons/hicolor/48x48/apps/org.quorv.quorv.png" ] || fail "no icon"
}

# 1. A prefix with a folder of its own and another program's entry.
p=$out/empty
mkdir -p "$p/bin" "$p/share/applications"
printf '[Desktop Entry]\nType=Application\nName=Other\nExec=other\nMimeType=text/x-other;\n' \
  >"$p/share/applications/other.desktop"
listing "$p" >"$out/before"
install_to "$p"
registered "$p"
# The Python module goes where Debian's Python looks under a prefix other
# than /usr (lib/python3.X/dist-packages) and imports from there.
if grep -q '^QUORV_PYTHON_BUILT:INTERNAL=ON' "$build/CMakeCache.txt"; then
  module=$(find "$p/lib" -path '*/python3.*/dist-packages/quorv/__init__.cpython-*.so' 2>/dev/null)
  [ -n "$module" ] || fail "the Python module is not in $p/lib/python3.X/dist-packages"
  # A sanitized module needs its runtime (and the C++ one) loaded first.
  preload=
  if readelf -dW "$module" | grep -q 'libasan'; then
    preload="$(gcc -print-file-name=libasan.so):$(gcc -print-file-name=libstdc++.so)"
  fi
  # With its stubs and its metadata beside it.
  got=$(LD_PRELOAD=$preload ASAN_OPTIONS=detect_leaks=0 PYTHONPATH=$(dirname "$(dirname "$module")") \
    /usr/bin/python3 -c 'import importlib.metadata, pathlib, quorv
d = pathlib.Path(quorv.__file__).parent
print(importlib.metadata.version("quorv") == quorv.__version__, (d / "__init__.pyi").exists(), (d / "py.typed").exists())') ||
    fail "the installed Python module does not import"
  [ "$got" = "True True True" ] || fail "the installed module's metadata, stubs, py.typed: $got"
fi
install_to "$p" # again: the second install must not forget what the first made
uninstall
listing "$p" >"$out/after"
diff -u "$out/before" "$out/after" || fail "the uninstall left the prefix changed"

# 2. Caches that were there before keep their other entries.
p=$out/caches
mkdir -p "$p/share/mime/packages" "$p/share/applications"
cat >"$p/share/mime/packages/other.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<mime-info xmlns="http://www.freedesktop.org/standards/shared-mime-info">
  <mime-type type="text/x-other"><comment>Other</comment><glob pattern="*.other"/></mime-type>
</mime-info>
XML
cp "$out/empty/share/applications/other.desktop" "$p/share/applications/"
update-mime-database "$p/share/mime" 2>/dev/null
update-desktop-database "$p/share/applications"
install_to "$p"
registered "$p"
uninstall
[ -e "$p/share/mime/application/x-quorv-points.xml" ] && fail "the file type stayed in the cache"
grep -q 'text/x-other:\*\.other' "$p/share/mime/globs2" || fail "the other type was lost"
grep -q 'quorv' "$p/share/applications/mimeinfo.cache" && fail "the entry stayed in the cache"
grep -q '^text/x-other=other.desktop' "$p/share/applications/mimeinfo.cache" ||
  fail "the other entry was lost"
[ -z "$(find "$p" -name '*quorv*' -print -quit)" ] || fail "quorv files left: $(find "$p" -name '*quorv*')"

# 3. Staged: the caches are the package's business.
DESTDIR=$out/stage cmake --install "$build" --prefix /usr >"$out/stage.log" 2>&1 || fail "staged install"
[ -f "$out/stage/usr/share/mime/packages/org.quorv.quorv.xml" ] || fail "nothing staged"
[ -e "$out/stage/usr/share/mime/mime.cache" ] && fail "a staged install built the mime cache"
[ -e "$out/stage/usr/share/applications/mimeinfo.cache" ] && fail "a staged install built the entry cache"
echo "install test passed"
