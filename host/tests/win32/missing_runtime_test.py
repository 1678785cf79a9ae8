#!/usr/bin/python3
"""Starts the Windows executable under Wine, where no WebView2 runtime is installed, and
answers its "Error" task dialog as a user would: by Return, by a click on OK, and by the
download link (Wine's task dialog does not take Escape). Needs the Wine session of
wine_session.sh (WINEPREFIX and DISPLAY).

Usage: missing_runtime_test.py <wine_run.sh> <tarvesk-lindvor.exe> <dialog_probe.exe>
"""

import json
import os
import stat
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

WINE_RUN, EXECUTABLE, PROBE = sys.argv[1:4]
del sys.argv[1:4]

DOWNLOAD_URL = "https://developer.microsoft.com/microsoft-edge/webview2/"
DIALOG_TEXT = (
    "Could not find the WebView2 Runtime.\n\n"
    f'Make sure it is installed or download it from <A HREF="{DOWNLOAD_URL}">{DOWNLOAD_URL}</A>\n\n'
    "You may have it installed on another user account, but it is not available for this one.")
STDERR = b"Failed to setup app: no WebView2 runtime is installed for this user (0x80070002)\r\n"


def xdotool(*args, timeout=30):
    return subprocess.run(["xdotool", *args], check=True, capture_output=True, text=True,
                          timeout=timeout).stdout


def click(x, y):
    xdotool("mousemove", str(x), str(y), "click", "1")


def centre(rect):
    left, top, right, bottom = rect
    return (left + right) // 2, (top + bottom) // 2


class MissingRuntime(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # The prefix's default browser becomes a script that notes what it was asked to open.
        cls.scratch = tempfile.TemporaryDirectory()
        cls.opened = Path(cls.scratch.name) / "opened.txt"
        browser = Path(cls.scratch.name) / "browser.sh"
        browser.write_text(f'#!/bin/sh\nprintf "%s\\n" "$@" >> "{cls.opened}"\n')
        browser.chmod(browser.stat().st_mode | stat.S_IXUSR)
        subprocess.run([WINE_RUN, "reg", "add", r"HKCU\Software\Wine\WineBrowser", "/v", "Browsers",
                        "/t", "REG_SZ", "/d", str(browser), "/f"], check=True, capture_output=True)

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def setUp(self):
        self.app = subprocess.Popen([WINE_RUN, EXECUTABLE], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.addCleanup(self.stop_app)
        self.window = xdotool("search", "--sync", "--onlyvisible", "--name", "^Error$", timeout=60).split()[0]
        # Without a window manager the dialog has the keyboard only once it is clicked;
        # its top left corner holds the icon, which does nothing when clicked.
        xdotool("mousemove", "--window", self.window, "12", "12", "click", "1")

    def stop_app(self):
        if self.app.poll() is None:
            subprocess.run([WINE_RUN, "taskkill", "/f", "/im", Path(EXECUTABLE).name], capture_output=True)
            self.app.kill()
        self.app.communicate()

    def controls(self):
        output = subprocess.run([WINE_RUN, PROBE, "Error"], check=True, capture_output=True, text=True).stdout
        return [json.loads(line) for line in output.splitlines()]

    def button(self, label):
        return next(c for c in self.controls() if c["class"] == "Button" and c["text"] == label)

    def assert_ends_with_101(self):
        stdout, stderr = self.app.communicate(timeout=30)
        self.assertEqual((self.app.returncode, stdout, stderr), (101, b"", STDERR))

    def test_shows_the_error_dialog_and_return_ends_the_start_with_101(self):
        shown = [(c["class"], c["text"], c.get("icon")) for c in self.controls() if c["visible"]]
        self.assertEqual(shown, [
            ("Static", "", "error"),
            ("SysLink", DIALOG_TEXT, None),
            ("Button", "OK", None),
        ])
        self.assertIsNone(self.app.poll(), "the start went on before the dialog was answered")
        xdotool("key", "Return")
        self.assert_ends_with_101()

    def test_a_click_on_ok_ends_the_start_with_101(self):
        click(*centre(self.button("OK")["rect"]))
        self.assert_ends_with_101()

    def test_the_link_opens_the_download_page_and_leaves_the_dialog_open(self):
        xdotool("key", "Tab", "Return")  # from OK, Tab goes round to the link
        deadline = time.monotonic() + 20
        while not self.opened.exists() and time.monotonic() < deadline:
            time.sleep(0.1)
        self.assertEqual(self.opened.read_text(), DOWNLOAD_URL + "\n")
        self.opened.unlink()
        time.sleep(1)
        self.assertIsNone(self.app.poll(), "the link closed the dialog")
        click(*centre(self.button("OK")["rect"]))
        self.assert_ends_with_101()

    def test_a_second_start_meanwhile_hands_over_and_ends_with_0(self):
        # The first start holds the session's one instance while its dialog is open.
        second = subprocess.run([WINE_RUN, EXECUTABLE], capture_output=True, timeout=60)
        self.assertEqual((second.returncode, second.stdout, second.stderr), (0, b"", b""))
        self.assertEqual(len(xdotool("search", "--onlyvisible", "--name", "^Error$").split()), 1)
        self.assertIsNone(self.app.poll(), "the second start ended the first")
        xdotool("key", "Return")
        self.assert_ends_with_101()


if __name__ == "__main__":
    if not os.environ.get("WINEPREFIX"):
        sys.exit("missing_runtime_test.py: run it in a Wine session (wine_session.sh)")
    unittest.main(verbosity=2)
