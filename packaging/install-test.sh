#!/usr/bin/env bash
# `make install` and `make uninstall` with PREFIX and DESTDIR, on a build
# folder that is already built:
#   packaging/install-test.sh BUILD
# Every file lands under DESTDIR/PREFIX, and the uninstall leaves none of
# them behind (nor the folder of the game's own documents).
set -euo pipefail

build=$(cd "${1:?usage: packaging/install-test.sh BUILD}" && pwd)
cd "$(dirname "$0")/.."
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
prefix=/opt/wordsearch-test
# Run from `make test`: the outer make's variables (CMAKE_FLAGS would
# configure the build again under the running tests) stay out.
unset MAKEFLAGS MFLAGS MAKELEVEL

make --no-print-directory install CMAKE_FLAGS= BUILD="$build" PREFIX="$prefix" DESTDIR="$stage" >/dev/null
status=0
for file in bin/wordsearch share/man/man6/wordsearch.6.gz share/doc/wordsearch/copyright \
            share/doc/wordsearch/changelog.gz share/applications/wordsearch.desktop \
            share/icons/hicolor/scalable/apps/wordsearch.svg; do
  if [ ! -f "$stage$prefix/$file" ]; then
    echo "make install did not put $prefix/$file in place"
    status=1
  fi
done
[ -x "$stage$prefix/bin/wordsearch" ] || { echo "the program is not executable"; status=1; }
outside=$(cd "$stage" && find . -type f ! -path ".$prefix/*")
[ -z "$outside" ] || { echo "installed outside PREFIX: $outside"; status=1; }

make --no-print-directory uninstall CMAKE_FLAGS= BUILD="$build" PREFIX="$prefix" DESTDIR="$stage" >/dev/null
left=$(cd "$stage" && find . -type f)
[ -z "$left" ] || { echo "left after make uninstall: $left"; status=1; }
[ ! -d "$stage$prefix/share/doc/wordsearch" ] || { echo "left: share/doc/wordsearch"; status=1; }
exit "$status"
