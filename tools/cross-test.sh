#!/usr/bin/env bash
# Cross-builds the game and its unit tests for another Debian architecture
# and runs the unit tests there:
#   s390x  64 bits, big-endian; run under qemu-user
#   i386   32-bit long and time_t, x87 floating point; run on the x86-64
#          host directly, through the target's own loader
# Usage: tools/cross-test.sh ARCH [BUILD_DIR]   (BUILD_DIR: build-ARCH)
#
# Needs Debian's cross compiler and, for s390x, qemu-user (it says which
# packages are missing). The target's libtinfo and GoogleTest come from its
# Debian packages, fetched with an apt state of its own in BUILD_DIR/apt
# and unpacked into BUILD_DIR/sysroot: the host's apt and dpkg are left as
# they are, and no root is needed.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() { echo "usage: $0 s390x|i386 [BUILD_DIR]" >&2; exit 2; }
if [ $# -lt 1 ] || [ $# -gt 2 ]; then usage; fi
arch=$1
case $arch in
  s390x) compiler=s390x-linux-gnu ;;
  i386) compiler=i686-linux-gnu ;;
  *) usage ;;
esac
build=$(realpath -m "${2:-build-$arch}")
mkdir -p "$build"

missing=()
command -v "$compiler-g++" >/dev/null || missing+=("g++-$compiler")
[ "$arch" = i386 ] || command -v "qemu-$arch" >/dev/null || missing+=(qemu-user)
[ -f /usr/share/i18n/locales/C ] || missing+=(locales)  # the locale's source
command -v cmake >/dev/null || missing+=(cmake)
if [ "${#missing[@]}" -gt 0 ]; then
  echo "cross-test: missing packages; install them with" >&2
  echo "  sudo apt-get install ${missing[*]}" >&2
  exit 1
fi

# The target's packages from the host's Debian release, through the host's
# own package sources (only the state and the cache are kept apart).
sysroot=$build/sysroot
if [ ! -f "$sysroot/.complete" ]; then
  apt=$build/apt
  rm -rf "$apt" "$sysroot"
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$sysroot"
  : >"$apt/status"
  options=(-q -o "APT::Architecture=$arch" -o "APT::Architectures::=$arch"
           -o "Dir::State::Lists=$apt/lists" -o "Dir::State::status=$apt/status"
           -o "Dir::Cache=$apt/cache" -o Debug::NoLocking=1)
  # As root, apt would hand the download to its own user, who may not
  # write here.
  [ "$(id -u)" -ne 0 ] || options+=(-o APT::Sandbox::User=root)
  apt-get "${options[@]}" update >"$apt/update.log" || { cat "$apt/update.log"; exit 1; }
  (cd "$apt" && apt-get "${options[@]}" download libtinfo6 libncurses-dev libgtest-dev >download.log) ||
    { cat "$apt/download.log"; exit 1; }
  for deb in "$apt"/*.deb; do dpkg-deb -x "$deb" "$sysroot"; done
  # /lib merged into /usr/lib as on the host, so that libtinfo.so.6 lies
  # beside its link libtinfo.so (the folder the build's run path names),
  # and links to absolute paths point into the sysroot instead.
  if [ -d "$sysroot/lib" ]; then
    cp -a "$sysroot/lib/." "$sysroot/usr/lib/"
    rm -rf "${sysroot:?}/lib"
  fi
  find "$sysroot" -type l -lname '/*' | while read -r link; do
    ln -sfn "$sysroot/usr$(readlink "$link" | sed 's,^/usr/,/,')" "$link"
  done
  touch "$sysroot/.complete"
fi

# How the target's programs run. The unit tests read WORDSEARCH_EMULATED to
# leave out what the emulator cannot do.
case $arch in
  s390x)
    # qemu-user looks for the absolute paths a program opens under its
    # prefix first: there the target's loader and C library, and a C.UTF-8
    # locale in the target's byte order (the host's files are in its own).
    prefix=$build/qemu-prefix
    if [ ! -f "$prefix/usr/lib/locale/C.utf8/LC_CTYPE" ]; then
      mkdir -p "$prefix/usr/lib/locale"
      ln -sfn "/usr/$compiler/lib" "$prefix/lib"
      localedef --big-endian --no-archive -c -i C -f UTF-8 "$prefix/usr/lib/locale/C.utf8" ||
        [ -f "$prefix/usr/lib/locale/C.utf8/LC_CTYPE" ]
    fi
    runner="qemu-$arch;-L;$prefix;-E;WORDSEARCH_EMULATED=qemu-user"
    ;;
  i386)
    runner="/usr/$compiler/lib/ld-linux.so.2;--library-path;/usr/$compiler/lib"
    ;;
esac

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
cmake -S . -B "$build" "${generator[@]}" --toolchain "$PWD/tools/cross/$arch.cmake" \
  -DWORDSEARCH_SYSROOT="$sysroot" -DWORDSEARCH_RUNNER="$runner" \
  -DWORDSEARCH_WERROR=ON -DWORDSEARCH_BENCH=OFF >"$build/configure.log" ||
  { cat "$build/configure.log"; exit 1; }
if [ -f "$build/tests-missing" ]; then
  echo "cross-test: the unit tests were left out; they need $(cat "$build/tests-missing")" >&2
  exit 1
fi
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" -L unit --output-on-failure -j"$(nproc)"
