#!/usr/bin/python3
"""The Windows adapter's dialogs and its single-instance claim under Wine, driven with
xdotool as a user would: the message box, the yes/no question, the open and save
dialogs, and a second start while the first holds the instance. The dialog driver shows
each one as the product does and reads back what it shows. Needs the Wine session of
wine_session.sh (WINEPREFIX and DISPLAY).

Usage: dialogs_test.py <wine_run.sh> <dialog_driver.exe>
"""

import json
import os
import queue
import subprocess
import sys
import tempfile
import threading
import time
import unittest
from pathlib import Path

WINE_RUN, DRIVER = sys.argv[1:3]
del sys.argv[1:3]


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True, capture_output=True, timeout=30)


def click(rect, button="1", repeat="1"):
    left, top, right, bottom = rect
    xdotool("mousemove", str((left + right) // 2), str((top + bottom) // 2), "click", "--repeat", repeat, button)


def windows_path(path):
    return subprocess.run([WINE_RUN, "winepath", "-w", str(path)], check=True, capture_output=True,
                          text=True).stdout.strip()


class Driver:
    """One run of the dialog driver: what it reports, and the questions it answers."""

    def __init__(self, test, *args):
        self.process = subprocess.Popen([WINE_RUN, DRIVER, *args], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, text=True, encoding="utf-8")
        self.lines = queue.Queue()
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        test.addCleanup(self.stop)

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(json.loads(line))

    def next_line(self, timeout=30):
        return self.lines.get(timeout=timeout)

    def ask(self, question):
        self.process.stdin.write(question + "\n")
        self.process.stdin.flush()
        return self.next_line()

    def dialogs(self, count=1, timeout=60):
        """The open dialogs, front first, once `count` of them show."""
        deadline = time.monotonic() + timeout
        while True:
            seen = self.ask("inspect")
            if len(seen["windows"]) >= count or time.monotonic() > deadline:
                return seen
            time.sleep(0.2)

    def answer(self):
        """The dialog's answer, once it is closed; the driver then ends with 0."""
        line = self.next_line()
        assert line["event"] == "done", line
        assert self.process.wait(timeout=30) == 0
        return line["answer"]

    def assert_still_open(self, test):
        time.sleep(1)
        test.assertTrue(self.lines.empty(), "answered too early")
        test.assertIsNone(self.process.poll())

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()
        self.reader.join()
        for stream in (self.process.stdin, self.process.stdout, self.process.stderr):
            stream.close()


def visible(window):
    return [c for c in window["controls"] if c["visible"]]


def control(window, class_name, text=None):
    return next(c for c in visible(window) if c["class"] == class_name and (text is None or c["text"] == text))


class DialogTest(unittest.TestCase):
    def show(self, kind, request, count=1):
        driver = Driver(self, kind, json.dumps(request))
        self.assertEqual(driver.next_line(), {"event": "returned"}, "the call waited for the dialog")
        seen = driver.dialogs(count)
        self.assertEqual(len(seen["windows"]), count, seen)
        self.assertFalse(seen["owner_enabled"], "the dialog is not modal to its owner")
        return driver, seen["windows"][0]


class MessageBox(DialogTest):
    def show_box(self, text="Tekst", title="Tarvesk Lindvor", kind="info", buttons=("Ok",)):
        return self.show("message", {"text": text, "title": title, "kind": kind, "buttons": list(buttons)})

    def test_the_alert_shows_its_text_as_given_the_information_icon_and_ok(self):
        text = 'Kunne ikke hente kalender: HTTP-fejl: 404\n100 % <A HREF="https://example.com/">link</A> & "æøå"'
        driver, box = self.show_box(text=text)
        self.assertEqual(box["title"], "Tarvesk Lindvor")
        self.assertEqual([(c["class"], c["text"], c.get("icon")) for c in visible(box)], [
            ("Static", "", "information"),
            ("Static", text, None),
            ("Button", "Ok", None),
        ])
        click(control(box, "Static")["rect"])  # the icon: gives the box the keyboard
        xdotool("key", "Return")
        self.assertEqual(driver.answer(), "Ok")

    def test_warning_and_error_show_their_icons(self):
        for kind in ("warning", "error"):
            with self.subTest(kind=kind):
                driver, box = self.show_box(kind=kind)
                self.assertEqual(control(box, "Static")["icon"], kind)
                click(control(box, "Button", "Ok")["rect"])
                self.assertEqual(driver.answer(), "Ok")

    def test_custom_buttons_show_left_to_right_and_answer_their_label(self):
        driver, box = self.show_box(title="Gem ændringer", kind="warning", buttons=("Yes", "No", "Cancel"))
        self.assertEqual(box["title"], "Gem ændringer")
        buttons = [c for c in visible(box) if c["class"] == "Button"]
        self.assertEqual([b["text"] for b in sorted(buttons, key=lambda b: b["rect"][0])], ["Yes", "No", "Cancel"])
        click(control(box, "Button", "No")["rect"])
        self.assertEqual(driver.answer(), "No")

    def test_closing_it_without_a_button_answers_the_last_button(self):
        driver, box = self.show_box(buttons=("Yes", "No", "Cancel"))
        click(control(box, "Static")["rect"])
        xdotool("key", "alt+F4")
        self.assertEqual(driver.answer(), "Cancel")


class YesNoQuestion(DialogTest):
    QUESTION = {"title": "Tarvesk Lindvor", "question": "Slet alle poster?"}

    def test_shows_the_question_with_its_icon_and_yes_answers_true(self):
        driver, box = self.show("yes_no", self.QUESTION)
        self.assertEqual(box["title"], "Tarvesk Lindvor")
        self.assertEqual([(c["class"], c["text"], c.get("icon")) for c in visible(box)], [
            ("Static", "", "question"),
            ("Static", "Slet alle poster?", None),
            ("Button", "&Yes", None),
            ("Button", "&No", None),
        ])
        click(control(box, "Button", "&Yes")["rect"])
        self.assertIs(driver.answer(), True)

    def test_no_and_closing_answer_false(self):
        for how in ("No", "alt+F4"):
            with self.subTest(how=how):
                driver, box = self.show("yes_no", self.QUESTION)
                if how == "No":
                    click(control(box, "Button", "&No")["rect"])
                else:
                    click(control(box, "Static")["rect"])
                    xdotool("key", "alt+F4")
                self.assertIs(driver.answer(), False)


class FileDialogTest(DialogTest):
    def setUp(self):
        scratch = tempfile.TemporaryDirectory()
        self.addCleanup(scratch.cleanup)
        self.folder = Path(scratch.name)
        for name in ("vagter.ics", "gammel.txt", "noter.json", "æøå vagt.ICS"):
            (self.folder / name).write_text(name)
        self.win_folder = windows_path(self.folder)

    def file_list(self, dialog):
        return sorted(item["text"] for item in control(dialog, "SysListView32")["items"])

    def name_box(self, dialog):
        return control(dialog, "Edit")


class OpenDialog(FileDialogTest):
    FILTERS = [{"name": "ICS", "extensions": ["ics", "txt"]}, {"name": "Tarvesk Tallora JSON", "extensions": ["json"]}]

    def test_system_title_filters_and_the_folder_and_name_of_the_default_path(self):
        driver, dialog = self.show("open", {"filters": self.FILTERS, "default_path": self.win_folder + "\\vagter.ics"})
        self.assertEqual(dialog["title"], "Open")  # Wine's own
        types = control(dialog, "ComboBox")
        self.assertEqual((types["items"], types["text"]), (["ICS", "Tarvesk Tallora JSON"], "ICS"))
        # Extensions match in any letter case, as Windows does.
        self.assertEqual(self.file_list(dialog), ["gammel.txt", "vagter.ics", "æøå vagt.ICS"])
        self.assertEqual(self.name_box(dialog)["text"], "vagter.ics")

        click(types["rect"])  # the second file type, picked from the list
        xdotool("key", "Down", "Return")
        dialog = driver.dialogs()["windows"][0]
        self.assertEqual(self.file_list(dialog), ["noter.json"])

        click(self.name_box(dialog)["rect"])
        xdotool("key", "Return")
        self.assertEqual(driver.answer(), self.win_folder + "\\vagter.ics")

    def test_a_double_clicked_file_comes_back_as_its_local_path_under_the_given_title(self):
        driver, dialog = self.show("open", {"title": "Vælg kalender", "filters": self.FILTERS[:1],
                                            "default_path": self.win_folder + "\\"})
        self.assertEqual(dialog["title"], "Vælg kalender")
        item = next(i for i in control(dialog, "SysListView32")["items"] if i["text"] == "æøå vagt.ICS")
        click(item["rect"], repeat="2")
        self.assertEqual(driver.answer(), self.win_folder + "\\æøå vagt.ICS")

    def test_a_directory_request_picks_a_folder(self):
        (self.folder / "Vagtplaner").mkdir()
        driver, dialog = self.show("open", {"directory": True, "filters": self.FILTERS,
                                            "default_path": self.win_folder + "\\Vagtplaner"})
        self.assertEqual(dialog["title"], "Select Folder")  # Wine's own
        self.assertEqual(self.file_list(dialog), ["Vagtplaner"])
        click(self.name_box(dialog)["rect"])
        xdotool("key", "Return")
        self.assertEqual(driver.answer(), self.win_folder + "\\Vagtplaner")

    def test_cancel_answers_nothing(self):
        driver, dialog = self.show("open", {"filters": self.FILTERS})
        click(control(dialog, "Button", "Cancel")["rect"])
        self.assertIsNone(driver.answer())


class SaveDialog(FileDialogTest):
    FILTERS = [{"name": "ICS", "extensions": ["ics"]}]

    def test_a_bare_default_name_is_proposed_under_the_system_title(self):
        driver, dialog = self.show("save", {"filters": self.FILTERS, "default_path": "lindvor-2026-12-17.ics"})
        self.assertEqual(dialog["title"], "Save")  # Wine's own
        self.assertEqual(self.name_box(dialog)["text"], "lindvor-2026-12-17.ics")
        self.assertEqual(control(dialog, "ComboBox")["items"], ["ICS"])
        click(control(dialog, "Button", "Cancel")["rect"])
        self.assertIsNone(driver.answer())

    def test_a_new_name_in_the_default_folder_is_answered_without_a_prompt(self):
        driver, dialog = self.show("save", {"filters": self.FILTERS, "default_path": self.win_folder + "\\ny.ics"})
        self.assertEqual(self.file_list(dialog), ["vagter.ics", "æøå vagt.ICS"])
        click(self.name_box(dialog)["rect"])
        xdotool("key", "Return")
        self.assertEqual(driver.answer(), self.win_folder + "\\ny.ics")
        self.assertFalse((self.folder / "ny.ics").exists(), "the dialog itself wrote the file")

    def test_a_name_typed_without_an_extension_gets_the_first_filters_first(self):
        # Wine's dialog adds the chosen type's first extension of its own accord, so under
        # Wine this shows the answer, not that the default extension was set.
        driver, dialog = self.show("save", {"filters": [{"name": "ICS", "extensions": ["ics", "txt"]}],
                                            "default_path": self.win_folder + "\\"})
        click(self.name_box(dialog)["rect"])
        xdotool("type", "vagtplan")
        xdotool("key", "Return")
        self.assertEqual(driver.answer(), self.win_folder + "\\vagtplan.ics")

    def test_an_existing_file_asks_before_it_is_replaced(self):
        driver, dialog = self.show("save", {"filters": self.FILTERS, "default_path": self.win_folder + "\\vagter.ics"})
        for answer in ("&No", "&Yes"):
            click(self.name_box(dialog)["rect"])
            xdotool("key", "Return")
            prompt, behind = driver.dialogs(count=2)["windows"][:2]
            self.assertEqual(behind["title"], "Save")
            self.assertFalse(behind["enabled"])
            self.assertEqual([(c["class"], c["text"], c.get("icon")) for c in visible(prompt)], [
                ("Static", "", "warning"),
                ("Button", "&Yes", None),
                ("Button", "&No", None),
                ("Static", "File already exists.\nDo you want to replace it?", None),  # Wine's own
            ])
            click(control(prompt, "Button", answer)["rect"])
            if answer == "&No":
                driver.assert_still_open(self)
                dialog = driver.dialogs()["windows"][0]
        self.assertEqual(driver.answer(), self.win_folder + "\\vagter.ics")
        self.assertEqual((self.folder / "vagter.ics").read_text(), "vagter.ics")


class SingleInstance(unittest.TestCase):
    APP_ID = "dk.tarvesk.lindvor.test"
    WINDOW_CLASS = "LindvorInstanceTest"

    def start(self, app_id=APP_ID, window="normal"):
        return Driver(self, "instance", app_id, self.WINDOW_CLASS, window)

    def test_a_second_start_brings_the_first_to_the_front_and_ends_with_0(self):
        for window in ("minimised", "normal"):
            with self.subTest(first_window=window):
                first = self.start(window=window)
                self.assertEqual(first.next_line(), {"event": "first"})
                # Another program's window comes in front of the first one.
                other = Driver(self, "message", json.dumps({"text": "x", "title": "Andet program", "kind": "info",
                                                            "buttons": ["Ok"]}))
                self.assertEqual(other.next_line(), {"event": "returned"})
                other.dialogs()
                self.assertEqual(first.ask("instance"), {"iconic": window == "minimised", "foreground": False})

                second = self.start()
                self.assertEqual(second.next_line(), {"event": "second"})
                self.assertEqual(second.process.wait(timeout=30), 0)
                # Restoring and activating are asynchronous, and each lands in its own time.
                in_front = {"iconic": False, "foreground": True}
                deadline = time.monotonic() + 10
                while (state := first.ask("instance")) != in_front and time.monotonic() < deadline:
                    time.sleep(0.2)
                # Ended here, not at the test's end, so that a failure leaves the next case its own claim.
                first.stop()
                other.stop()
                self.assertEqual(state, in_front)

    def test_the_claim_is_per_app_and_ends_with_the_process(self):
        first = self.start()
        self.assertEqual(first.next_line(), {"event": "first"})
        other_app = self.start("dk.tarvesk.andet")
        self.assertEqual(other_app.next_line(), {"event": "first"})
        first.stop()
        again = self.start()
        self.assertEqual(again.next_line(), {"event": "first"})


if __name__ == "__main__":
    if not os.environ.get("WINEPREFIX"):
        sys.exit("dialogs_test.py: run it in a Wine session (wine_session.sh)")
    unittest.main(verbosity=2)
