#!/usr/bin/python3
"""Reads Zelvano Tavolin's windows through the AT-SPI bus, as a screen reader does.

atspi-check.py first-start   the program's first start: its options message, then the main
                             window's names, the grid's name and headers, the link
atspi-check.py filled        the pictured main window of zlv-screenshots --stay: the grid's
                             rows, a cell's words and its action, which does what a click does
"""
import sys
import time

import pyatspi

TITLE = "Zelvano Tavolin"


def fail(message):
    print("atspi-check: " + message, file=sys.stderr)
    sys.exit(1)


def wait_for(what, find, seconds=30):
    end = time.time() + seconds
    while time.time() < end:
        try:
            found = find()
        except Exception:  # the tree changes while it is read
            found = None
        if found:
            return found
        time.sleep(0.2)
    fail(what + " did not appear within %d s" % seconds)


def walk(node, depth=0):
    if node is None or depth > 12:
        return
    yield node
    for child in node:
        yield from walk(child, depth + 1)


def application():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == TITLE:
            return app
    return None


def windows(*roles):
    app = application()
    return [w for w in app if w is not None and w.getRole() in roles] if app else []


def message_boxes():
    return windows(pyatspi.ROLE_ALERT, pyatspi.ROLE_DIALOG)


def named(root, role, name):
    return [n for n in walk(root) if n.getRole() == role and n.name == name]


def expect(condition, message):
    if not condition:
        fail(message)


def main_window():
    frames = [w for w in windows(pyatspi.ROLE_FRAME) if w.name == TITLE]
    return frames[0] if frames else None


def press(node):
    action = node.queryAction()
    for i in range(action.nActions):
        if action.getName(i) in ("Press", "press"):
            action.doAction(i)
            return
    fail("%s %r has no press action" % (node.getRoleName(), node.name))


def first_start():
    # The options message stands on its own before the window; OK closes it.
    ok = wait_for("the options message", lambda: [b for w in message_boxes()
                                                  for b in named(w, pyatspi.ROLE_PUSH_BUTTON, "OK")])
    press(ok[0])
    window = wait_for("the main window", main_window)
    nodes = list(walk(window))
    texts = sorted(n.name for n in nodes if n.getRole() == pyatspi.ROLE_TEXT)
    expect(texts == ["Suchbegriff", "URL"], "text fields read %r, not ['Suchbegriff', 'URL']" % texts)
    expect(named(window, pyatspi.ROLE_COMBO_BOX, "je Suchmaschine abfragen"), "the page list has no name")
    expect(named(window, pyatspi.ROLE_PUSH_BUTTON, "Start"), "no Start button")
    links = [n.name for n in nodes if n.getRole() == pyatspi.ROLE_LINK]
    expect(any(name.endswith(" - alle Infos zur Optimierung Ihrer Website") for name in links),
           "no link to the maker: %r" % links)
    tables = named(window, pyatspi.ROLE_TABLE, "Ergebnisse")
    expect(tables, "no table named Ergebnisse")
    table = tables[0].queryTable()
    headers = [table.getColumnDescription(c) for c in range(table.nColumns)]
    expect(headers == ["Seite %d" % p for p in range(1, 6)] + ["Platz", "Änderung"], "column headers %r" % headers)


def filled():
    window = wait_for("the main window", main_window)
    tables = named(window, pyatspi.ROLE_TABLE, "Ergebnisse")
    expect(tables, "no table named Ergebnisse")
    table = tables[0].queryTable()
    expect((table.nRows, table.nColumns) == (8, 7), "table of %d x %d cells" % (table.nRows, table.nColumns))
    expect(table.getRowDescription(1) == "Google.de", "row 2 is %r" % table.getRowDescription(1))
    # Hotbot's page 3 is on its way: a click asks to wait.
    cell = table.getAccessibleAt(6, 2)
    expect(cell.getRole() == pyatspi.ROLE_TABLE_CELL, "the cell is a %s" % cell.getRoleName())
    expect(cell.name == "Hotbot deutsch, Seite 3: wird geladen", "the cell reads %r" % cell.name)
    action = cell.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    expect(names == ["Öffnen"], "the cell's actions are %r" % names)
    action.doAction(0)
    wait_for("the message of the cell's action",
             lambda: [w for w in message_boxes()
                      if any(n.name == "Bitte warten. Seite wurde noch nicht übertragen." for n in walk(w))])


if __name__ == "__main__":
    {"first-start": first_start, "filled": filled}[sys.argv[1]]()
    print("atspi-check: %s passed" % sys.argv[1])
