#!/usr/bin/env python3
"""Starts PROGRAM, finds its window on the desktop's accessibility bus
(AT-SPI) and writes to OUTPUT what a screen reader finds in it: each object's
role, name, description and text, as a tree. Objects that
are not on screen (hidden rows, the lamps behind the one in front) are left
out, as a screen reader leaves them out.

Run it inside an X display and a D-Bus session (accessibility-dump.sh does)."""

import os
import shutil
import subprocess
import sys
import tempfile
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

WAIT_SECONDS = 30


def find_window(pid):
    """The program's first window once it shows its controls, or None."""
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is None or app.get_process_id() != pid:
            continue
        for j in range(app.get_child_count()):
            window = app.get_child_at_index(j)
            if window is not None and window.get_child_count() > 0:
                return window
    return None


def quoted(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n") + '"'


def text_of(accessible):
    if "Text" not in accessible.get_interfaces():
        return None
    return Atspi.Text.get_text(accessible, 0, Atspi.Text.get_character_count(accessible))


def label_of(accessible):
    """The name of the label tied to the object, where it is not its own name."""
    for relation in accessible.get_relation_set():
        if relation.get_relation_type() != Atspi.RelationType.LABELLED_BY:
            continue
        for k in range(relation.get_n_targets()):
            target = relation.get_target(k)
            if target.get_role() == Atspi.Role.LABEL:
                name = target.get_name()
                if name and name != accessible.get_name():
                    return name
    return None


def describe(accessible):
    parts = [accessible.get_role_name()]
    name = accessible.get_name()
    if name:
        parts.append("name=" + quoted(name))
    label = label_of(accessible)
    if label:
        parts.append("label=" + quoted(label))
    description = accessible.get_description()
    if description:
        parts.append("description=" + quoted(description))
    text = text_of(accessible)
    if text is not None:
        parts.append("text=" + quoted(text))
    return "  ".join(parts)


def dump(accessible, depth, out):
    if not accessible.get_state_set().contains(Atspi.StateType.SHOWING):
        return
    out.append("  " * depth + describe(accessible))
    for i in range(accessible.get_child_count()):
        child = accessible.get_child_at_index(i)
        if child is not None:
            dump(child, depth + 1, out)


def main():
    if len(sys.argv) != 3:
        print("usage: accessibility_dump.py PROGRAM OUTPUT", file=sys.stderr)
        return 2
    # A copy in an empty folder starts with no saved port, so the dump shows
    # the window as it first appears wherever it is run.
    folder = tempfile.mkdtemp()
    program = shutil.copy(sys.argv[1], folder)
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb",
               QT_FONT_DPI="96")
    env.pop("TV4182E_PORT_DIR", None)
    window_process = subprocess.Popen([program], env=env)
    try:
        deadline = time.monotonic() + WAIT_SECONDS
        window = None
        while window is None and time.monotonic() < deadline:
            if window_process.poll() is not None:
                print("the program ended before its window showed", file=sys.stderr)
                return 1
            window = find_window(window_process.pid)
            if window is None:
                time.sleep(0.2)
        if window is None:
            print("no window on the accessibility bus", file=sys.stderr)
            return 1
        lines = []
        dump(window, 0, lines)
        with open(sys.argv[2], "w", encoding="utf-8") as output:
            output.write("\n".join(lines) + "\n")
        return 0
    finally:
        window_process.terminate()
        window_process.wait(timeout=10)
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
