#!/bin/sh
# Runs a test binary as an unprivileged user when called as root: permissions do
# not bind root. The binary is copied out first, since the build folder may sit
# where that user cannot reach it.
set -eu
binary="$1"
shift
if [ "$(id -u)" != 0 ]; then
  exec "$binary" "$@"
fi
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
cp "$binary" "$scratch/test"
chmod 755 "$scratch" "$scratch/test"
setpriv --reuid=65534 --regid=65534 --clear-groups "$scratch/test" "$@"
