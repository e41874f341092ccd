#!/usr/bin/env bash
# Builds the Debian package from the sources around this script:
#   packaging/build-deb.sh OUTDIR
# leaves OUTDIR/wordsearch_VERSION_ARCH.deb and prints its path, the only
# line on standard output. A release build in OUTDIR/build, installed for
# /usr with the program in /usr/games, staged in OUTDIR/debian/wordsearch,
# then packed by dpkg-deb with every owner root and every time
# SOURCE_DATE_EPOCH: two builds of one commit give the same bytes, wherever
# they are checked out. A step that fails shows its own output (the
# compiler's errors, say) on standard error and ends the script with status 1.
set -euo pipefail
trap 'echo "build-deb.sh: stopped by the command on line $LINENO" >&2' ERR

out=${1:?usage: packaging/build-deb.sh OUTDIR}
source=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$out"
out=$(cd "$out" && pwd)
build=$out/build
stage=$out/debian/wordsearch

# The time of the last commit stands for the build's time, in the archive and
# in anything the compiler would date.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$source" log -1 --format=%ct 2>/dev/null ||
                      dpkg-parsechangelog -l "$source/packaging/changelog" -S Timestamp)
fi
export SOURCE_DATE_EPOCH
# The project's own flags only, whatever the caller's environment holds.
unset CFLAGS CXXFLAGS CPPFLAGS LDFLAGS
export LC_ALL=C.UTF-8 TZ=UTC
umask 022

# Runs a step quietly; when it fails, shows what it printed and stops.
step() {
  local what=$1 log
  shift
  log=$(mktemp)
  if ! "$@" >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    echo "build-deb.sh: $what failed" >&2
    exit 1
  fi
  rm -f "$log"
}

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
if [ ! -f "$build/CMakeCache.txt" ]; then
  step "configuring the build" \
    cmake -S "$source" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games \
    -DBUILD_TESTING=OFF -DWORDSEARCH_BENCH=OFF -DWORDSEARCH_WERROR=OFF
fi
step "the build" cmake --build "$build" -j"$(nproc)"

rm -rf "$stage"
step "installing into the stage" env DESTDIR="$stage" cmake --install "$build"
program=$stage/usr/games/wordsearch
# As dh_strip does: no symbols, no compiler notes.
strip --remove-section=.comment --remove-section=.note --strip-unneeded "$program"

find "$stage" -type d -exec chmod 0755 {} +
find "$stage" -type f -exec chmod 0644 {} +
chmod 0755 "$program"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
arch=$(dpkg --print-architecture)

# dpkg-shlibdeps reads the package's name from debian/control and finds the
# package's root by its DEBIAN folder.
mkdir -p "$stage/DEBIAN"
printf 'Source: wordsearch\n\nPackage: wordsearch\nArchitecture: any\n' >"$out/debian/control"
depends=$(cd "$out" && dpkg-shlibdeps -O "debian/wordsearch/usr/games/wordsearch" |
          sed -n 's/^shlibs:Depends=//p')

# Installed-Size as dpkg-gencontrol counts it: KiB per file, rounded up, and
# one per folder.
installed_size=$(find "$stage" -mindepth 1 -path "$stage/DEBIAN" -prune -o \( -type f -printf '%s\n' \) -o \( -type d -printf '1024\n' \) |
                 awk '{ total += int(($1 + 1023) / 1024) } END { print total }')

cat >"$stage/DEBIAN/control" <<EOF
Package: wordsearch
Version: $version
Architecture: $arch
Maintainer: The wordsearch authors <wordsearch@example.invalid>
Installed-Size: $installed_size
Depends: $depends
Section: games
Priority: optional
Description: find the words hidden in a grid of letters, in a text terminal
 A word-search puzzle for an 80x25 colour text screen. One puzzle is built
 in: a grid of 19 rows of 20 letters with 20 words hidden along straight
 lines, across, down, up and diagonally, some of them backwards, and the
 list of the words beside the grid.
 .
 Move the underline cursor with the keypad digits and mark each word's
 first and last letter with Enter. F10 quits.
EOF
(cd "$stage" && find usr -type f | LC_ALL=C sort | xargs md5sum) >"$stage/DEBIAN/md5sums"
chmod 0644 "$stage/DEBIAN/control" "$stage/DEBIAN/md5sums"
find "$stage" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +

deb=$out/wordsearch_${version}_${arch}.deb
step "packing" dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb"
echo "$deb"
