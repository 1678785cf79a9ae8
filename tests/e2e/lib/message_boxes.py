"""Reads and answers the app's message boxes through the accessibility bus.

  message_boxes.py list           prints the texts of the open message boxes as JSON
  message_boxes.py press LABEL    presses the button LABEL in every open message box
"""

import json
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def descendants(node):
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is None:
            continue
        yield child
        yield from descendants(child)


def message_boxes():
    """A GtkMessageDialog shows up with the alert role."""
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        for j in range(app.get_child_count() if app else 0):
            window = app.get_child_at_index(j)
            if window is not None and window.get_role() == Atspi.Role.ALERT:
                yield window


def text_of(box):
    labels = [n.get_name() for n in descendants(box) if n.get_role() == Atspi.Role.LABEL]
    return "\n".join(label for label in labels if label)


def press(box, label):
    for node in descendants(box):
        if node.get_role() == Atspi.Role.PUSH_BUTTON and node.get_name() == label:
            action = node.get_action_iface()
            action.do_action(0)
            return True
    return False


command = sys.argv[1]
if command == "list":
    print(json.dumps([text_of(box) for box in message_boxes()], ensure_ascii=False))
elif command == "press":
    print(json.dumps(sum(press(box, sys.argv[2]) for box in message_boxes())))
else:
    sys.exit(f"unknown command {command}")
