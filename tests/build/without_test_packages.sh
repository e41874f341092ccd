#!/usr/bin/env bash
# The game configures without the tests' packages: configure leaves the
# tests out with one line naming the package, and `make test` fails with
# the same news instead of running nothing.
#   tests/build/without_test_packages.sh
# Google Test stands for the missing package (CMake is told not to find it).
set -euo pipefail

source=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
unset MAKEFLAGS MFLAGS MAKELEVEL  # run from `make test`: the outer make's variables stay out
status=0

if ! configured=$(cmake -S "$source" -B "$scratch/build" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON 2>&1); then
  echo "configure failed without libgtest-dev:"
  echo "$configured"
  exit 1
fi
want="-- Tests left out: they need libgtest-dev (sudo apt-get install libgtest-dev)"
grep -qxF -- "$want" <<<"$configured" || { echo "configure did not say: $want"; status=1; }

if tested=$(make -C "$source" --no-print-directory test BUILD="$scratch/build" CMAKE_FLAGS= 2>&1); then
  echo "make test passed without libgtest-dev"
  status=1
fi
want="make test: the tests need packages that are not installed: libgtest-dev (sudo apt-get install libgtest-dev)"
grep -qxF -- "$want" <<<"$tested" || { echo "make test did not say: $want"; echo "$tested"; status=1; }
exit "$status"
