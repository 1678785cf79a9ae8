#!/usr/bin/env bash
# Runs a Windows program under Wine, in the prefix and on the display that the test
# session set up (wine_session.sh), and keeps its exit code.
set -euo pipefail
if [ -z "${WINEPREFIX:-}" ] || [ -z "${DISPLAY:-}" ]; then
  echo "wine_run.sh: no Wine session; run the tests through host/tests/win32/wine_session.sh" >&2
  exit 2
fi
export WINEDEBUG="${WINEDEBUG:--all}"
exec /usr/lib/wine/wine64 "$@"
