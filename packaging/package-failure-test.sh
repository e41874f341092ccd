#!/usr/bin/env bash
# `make package` on sources that do not compile shows the compiler's error
# and fails, instead of a bare `cp: cannot stat ''`.
#   packaging/package-failure-test.sh
set -euo pipefail

source=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
unset MAKEFLAGS MFLAGS MAKELEVEL  # run from `make test`: the outer make's variables stay out

# A copy of the sources with one file that cannot compile.
mkdir "$scratch/src"
tar -C "$source" --exclude='./build*' --exclude=./.git -cf - . | tar -C "$scratch/src" -xf -
echo '#error broken on purpose' >>"$scratch/src/main.cpp"

status=0
if output=$(make -C "$scratch/src" --no-print-directory package BUILD="$scratch/build" 2>&1); then
  echo "make package passed on sources that do not compile"
  status=1
fi
for want in "error: #error broken on purpose" "build-deb.sh: the build failed"; do
  grep -qF -- "$want" <<<"$output" || { echo "make package did not show: $want"; status=1; }
done
if grep -q "cannot stat" <<<"$output"; then
  echo "make package went on to copy a package that was never built"
  status=1
fi
[ "$status" -eq 0 ] || echo "$output"
exit "$status"
