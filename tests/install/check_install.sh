#!/usr/bin/env bash
# The installed game: `cmake --install` into a temporary DESTDIR, the program run from another
# folder (title page, one autoplayed game, records saved), the desktop entry and AppStream data
# validated, every icon present and square, the manual page there, the message of a program with
# no resource tree, and the Debian package's file list and dependencies.
#   check_install.sh BUILD_DIR
set -uo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

app_id=$(sed -n 's/^BLOCKGRIN_APP_ID:[A-Z]*=//p' "$build/CMakeCache.txt")
[ -n "$app_id" ] || app_id=com.blockgrin.tiles

DESTDIR="$work/root" cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "cmake --install"; }
prefix=$work/root/usr
[ -x "$prefix/bin/blockgrin" ] && pass "bin/blockgrin" || fail "no bin/blockgrin"
[ -f "$prefix/share/blockgrin/zebfiles.dat" ] && pass "share/blockgrin holds the resource tree" || fail "no share/blockgrin/zebfiles.dat"

# From another folder, with no hint where the resources are.
mkdir -p "$work/elsewhere" && cd "$work/elsewhere"
run() { env -u BLOCKGRIN_RESOURCE_DIR XDG_DATA_DIRS="$work/none" "$prefix/bin/blockgrin" --headless --size 180x320 "$@"; }
if out=$(run --frames 30 --data-dir "$work/data" --screenshot 29:"$work/title.png" 2>&1) && [ -s "$work/title.png" ]; then
  pass "the installed program shows its title page from another folder"
else
  echo "$out"; fail "the installed program did not reach its title page"
fi
if out=$(run --mode race --autoplay --autoplay-miss 20 --seed 1 --frames 1500 --data-dir "$work/data" 2>&1) &&
   [ -s "$work/data/settings.store" ]; then
  pass "one autoplayed game, its record saved"
else
  echo "$out"; fail "the autoplayed game did not end in a saved record"
fi

# --version, and the manual page: it lists every option --help lists.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
[ "$("$prefix/bin/blockgrin" --version 2>/dev/null)" = "blockgrin $version" ] && pass "--version" ||
  fail "--version printed '$("$prefix/bin/blockgrin" --version 2>&1)', not 'blockgrin $version'"
man=$prefix/share/man/man6/blockgrin.6
if [ -f "$man" ]; then
  missing=""
  for option in $("$prefix/bin/blockgrin" --help | grep -oE '^  --[a-z-]+' | sort -u); do
    grep -qF "\\fB${option//-/\\-}\\fR" "$man" || missing="$missing $option"
  done
  [ -z "$missing" ] && pass "the manual page lists every option" || fail "the manual page lacks:$missing"
else
  fail "no share/man/man6/blockgrin.6"
fi

# A copy of the program with no resource tree anywhere names the folders it tried.
mkdir -p "$work/lonely/bin" && cp "$prefix/bin/blockgrin" "$work/lonely/bin/"
out=$(env -u BLOCKGRIN_RESOURCE_DIR XDG_DATA_DIRS="$work/none" "$work/lonely/bin/blockgrin" --headless --frames 3 \
      --data-dir "$work/data2" 2>&1); status=$?
if [ $status -eq 1 ] && grep -qF "$work/lonely/share/blockgrin/" <<<"$out" && grep -qF "$work/none/blockgrin/" <<<"$out"; then
  pass "a missing resource tree is reported with the folders searched"
else
  echo "$out"; fail "missing resource tree: status $status, folders not named"
fi

desktop=$prefix/share/applications/$app_id.desktop
if out=$(desktop-file-validate "$desktop" 2>&1) && [ -z "$out" ]; then pass "desktop-file-validate"; else echo "$out"; fail "desktop entry"; fi
grep -q '^Categories=Game;ArcadeGame;$' "$desktop" && grep -q "^Icon=$app_id\$" "$desktop" && pass "menu entry names its category and icon" ||
  fail "desktop entry lacks Categories or Icon"
if out=$(appstreamcli validate --no-net "$prefix/share/metainfo/$app_id.metainfo.xml" 2>&1); then pass "appstreamcli validate"; else echo "$out"; fail "metainfo"; fi

# PNG width and height: the IHDR chunk's first eight bytes, big-endian.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}'; }
for n in 48 64 128 256 512; do
  icon=$prefix/share/icons/hicolor/${n}x${n}/apps/$app_id.png
  if [ -f "$icon" ] && [ "$(png_size "$icon")" = "${n}x${n}" ]; then pass "icon ${n}x${n}"; else fail "icon ${n}x${n}: $( [ -f "$icon" ] && png_size "$icon" || echo missing)"; fi
done
grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/$app_id.svg" 2>/dev/null && pass "scalable icon" || fail "no scalable icon"

# The Debian package.
if (cd "$build" && cpack -G DEB -B "$work/package" >"$work/cpack.log" 2>&1); then
  deb=$(ls "$work"/package/blockgrin_*.deb 2>/dev/null | head -n 1)
  files=$(dpkg-deb -c "$deb")
  for path in ./usr/bin/blockgrin ./usr/share/blockgrin/zebfiles.dat "./usr/share/applications/$app_id.desktop" \
              "./usr/share/metainfo/$app_id.metainfo.xml" ./usr/share/man/man6/blockgrin.6 "./usr/share/icons/hicolor/512x512/apps/$app_id.png"; do
    grep -qF " $path" <<<"$files" && pass "package holds $path" || fail "package lacks $path"
  done
  depends=$(dpkg-deb -f "$deb" Depends)
  for needed in libsdl2-2.0-0 libsdl2-mixer-2.0-0 libsdl2-image-2.0-0 libsdl2-ttf-2.0-0 libcurl4 fonts-dejavu-core; do
    grep -q "$needed" <<<"$depends" && pass "Depends names $needed" || fail "Depends lacks $needed: $depends"
  done
else
  cat "$work/cpack.log"; fail "cpack"
fi

echo "$failures failed"
[ $failures -eq 0 ]
