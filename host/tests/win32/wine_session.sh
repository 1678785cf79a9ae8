#!/usr/bin/env bash
# Runs a command with a Wine prefix and an X display (Xvfb) of its own, both made for it
# and thrown away afterwards; WINEPREFIX and DISPLAY tell the command where they are.
#
#   wine_session.sh COMMAND [ARGS...]
set -euo pipefail
if [ -z "${LINDVOR_WINE_SESSION:-}" ]; then
  # Without -noreset the server resets when its last client leaves, between two tests.
  exec env LINDVOR_WINE_SESSION=1 xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$0" "$@"
fi

WINEPREFIX="$(mktemp -d)/prefix"
mkdir "$WINEPREFIX"
export WINEPREFIX WINEDEBUG=-all
cleanup() {
  /usr/lib/wine/wineserver -k 2>/dev/null || true
  rm -rf "$(dirname "$WINEPREFIX")"
}
trap cleanup EXIT
# One server for the whole session rather than one per program.
/usr/lib/wine/wineserver -p
# No Mono or Gecko: nothing here runs .NET or MSHTML, and their installers would wait
# for an answer.
WINEDLLOVERRIDES="mscoree=;mshtml=" /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1
# Programs start DPI unaware, as on Windows, where Wine would make each one per-monitor
# aware from the start: so a test sees what the program itself does about its awareness.
/usr/lib/wine/wine64 reg add 'HKCU\Control Panel\Desktop' /v DpiScalingVer /t REG_DWORD /d 0x1018 /f >/dev/null 2>&1
# A program that crashes ends at once, its exit code the exception's, instead of waiting
# in the debugger that Wine would start for it: the debugger named here does not exist.
/usr/lib/wine/wine64 reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /d none /f >/dev/null 2>&1
"$@"
