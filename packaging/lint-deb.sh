#!/usr/bin/env bash
# Builds the Debian package in OUTDIR and checks it as a packager would:
#   packaging/lint-deb.sh OUTDIR
# Fails on any lintian error or warning, on any hardening tag (those are
# only shown with -I), and when a file the package must install is missing.
set -euo pipefail

out=${1:?usage: packaging/lint-deb.sh OUTDIR}
deb=$("$(dirname "$0")/build-deb.sh" "$out" | tail -n 1)
echo "package: $deb ($(stat -c %s "$deb") bytes)"

status=0
report=$(lintian -I --fail-on none "$deb" 2>&1 | grep -v 'running with root privileges') || true
echo "$report"
if grep -Eq '^(E|W): |hardening-' <<<"$report"; then
  echo "lintian: errors, warnings or hardening tags above"
  status=1
fi

contents=$(dpkg-deb -c "$deb" | awk '{ print $NF }')
for path in ./usr/games/wordsearch \
            ./usr/share/man/man6/wordsearch.6.gz \
            ./usr/share/doc/wordsearch/copyright \
            ./usr/share/doc/wordsearch/changelog.gz \
            ./usr/share/applications/wordsearch.desktop \
            ./usr/share/icons/hicolor/scalable/apps/wordsearch.svg; do
  if ! grep -qxF "$path" <<<"$contents"; then
    echo "missing from the package: $path"
    status=1
  fi
done
exit "$status"
