#!/usr/bin/env python3
"""Counts the nullable constructor joins of the application and fails when there are too many.

A join is how an object built in app/ reaches something it does not own: a constructor parameter
that is a raw pointer, a std::shared_ptr or a std::function, and a pointer, shared_ptr or function
member of a bundle (a struct of app/ handed to a constructor). Each of them may be empty, so the
class must decide what to do without it, and a caller may forget it without the compiler saying
so. A join the application always makes is a reference (or a NotNull), and is not counted.

Not joins: the QObject parent; a widget handed to a widget (it is laid out as its content or
child), and a widget's function parameter (what one of its own controls does when pressed).

Each join that stays is listed in ALLOWED with its reason: why its absence is real, or that it is
still to become a reference. A new one fails until somebody makes it a reference or gives its
reason here, and one that is gone must leave the list. Exits non-zero and prints one line per
problem.
"""

import pathlib
import re
import sys

TOP = pathlib.Path(__file__).resolve().parent.parent
APP = TOP / "app"
# The most nullable joins app/ may have. It only comes down, as joins become references: what
# should stay in the end are the few whose absence is real (no pill, no tray, no window manager).
LIMIT = 9
# The composition root itself: its options are what main() and the tests give it, and each one
# left empty has the default its comment names.
ROOT = {"app/AppContext.h"}

# Reasons shared by several joins.
NO_WINDOW_MANAGER = "none where there is no window manager to ask"

# "Class(parameter)" or "Bundle::member" -> why it may be absent.
ALLOWED = {
    "AppShell::Parts::hints": NO_WINDOW_MANAGER,
    "EntryPoints(pill)": "none where the application shows no pill",
    "EntryPoints(presentNotice)": "empty: beside the pill, and nowhere without one",
    "HUDPanelController::Parts::motion": "none where the desktop reports no pointer motion: "
                                         "the pointer is sampled instead",
    "NotebookUndo(stack)": "none until the main window is made: trashes register nothing till then",
    "WindowOwners::tray": "none where the application shows no tray",
    "WindowRoot(hints)": NO_WINDOW_MANAGER,
}

# The Qt classes the application's widgets derive from.
QT_WIDGETS = {
    "QWidget", "QFrame", "QLabel", "QAbstractButton", "QPushButton", "QToolButton",
    "QCheckBox", "QRadioButton", "QAbstractScrollArea", "QScrollArea", "QAbstractItemView",
    "QListView", "QTreeView", "QTableView", "QPlainTextEdit", "QTextEdit", "QTextBrowser",
    "QLineEdit", "QComboBox", "QDialog", "QMainWindow", "QMenu", "QMenuBar", "QStackedWidget",
    "QSplitter", "QTabBar", "QSlider", "QAbstractSlider", "QScrollBar", "QProgressBar",
    "QSpinBox", "QAbstractSpinBox", "QStyledItemDelegate", "QAbstractItemDelegate", "QRubberBand",
    "QSizeGrip", "QToolBar", "QStatusBar", "QDockWidget", "QGroupBox", "QCalendarWidget",
}

CLASS = re.compile(r"\b(class|struct)\s+(?:\w+::)*(\w+)(?:\s+final)?\s*(:[^{;:][^{;]*)?\{")


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", "", text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


def split_top(text, separator):
    parts, depth, current = [], 0, ""
    for char in text:
        if char in "<([{":
            depth += 1
        elif char in ">)]}":
            depth -= 1
        if char == separator and depth == 0:
            parts.append(current)
            current = ""
        else:
            current += char
    if current.strip():
        parts.append(current)
    return [part.strip() for part in parts]


def body(text, start):
    """The text between the bracket just before `start` and its match."""
    opening, closing = text[start - 1], {"(": ")", "{": "}"}[text[start - 1]]
    depth, end = 1, start
    while depth and end < len(text):
        if text[end] == opening:
            depth += 1
        elif text[end] == closing:
            depth -= 1
        end += 1
    return text[start:end - 1]


def declaration(decl):
    """(kind, name, bare type) of a parameter or member that may be empty, else None."""
    decl = re.sub(r"\s*(=|\{\s*\}).*$", "", decl.strip(), flags=re.S).strip()
    match = re.match(r"(.*?)(\w+)\s*$", decl, re.S)
    if not match or not match.group(1).strip():
        return None
    type_, name = match.group(1).strip(), match.group(2)
    outer = re.sub(r"<.*>", "<>", type_, flags=re.S)
    bare = re.sub(r"\b(const|volatile|mutable|static|inline)\b|[&*]", "", type_).strip()
    if "*" in outer:
        return "pointer", name, bare
    if bare.startswith("std::shared_ptr<"):
        return "shared_ptr", name, bare[len("std::shared_ptr<"):-1].strip()
    if bare.startswith("std::function<"):
        return "function", name, bare
    return None


def read_headers():
    """Every class and struct of app/: name -> [(kind, bases, body, header)], nested ones too."""
    classes = {}
    for header in sorted(APP.rglob("*.h")):
        text = strip_comments(header.read_text())
        for match in CLASS.finditer(text):
            bases = [base.split("::")[-1] for base in re.findall(r"\w+(?:::\w+)*",
                                                                  match.group(3) or "")
                     if base not in ("public", "private", "protected", "virtual")]
            classes.setdefault(match.group(2), []).append(
                (match.group(1), bases, body(text, match.end()), header.relative_to(TOP)))
    return classes


def is_widget(name, classes, seen=()):
    name = name.split("::")[-1]
    if name in QT_WIDGETS:
        return True
    if name in seen:
        return False
    return any(is_widget(base, classes, seen + (name,))
               for _, bases, _, _ in classes.get(name, []) for base in bases)


def bundle(type_, owner, classes):
    """(name, body, header) of the struct of app/ that a parameter of type `type_`, taken by a
    constructor of `owner`, hands over; None when it is no struct of app/."""
    names = type_.split("::")
    if len(names) > 1:
        owner = names[-2]
    for _, _, text, header in classes.get(owner, []):
        nested = re.search(r"\bstruct\s+" + names[-1] + r"\s*\{", text)
        if nested:
            return f"{owner}::{names[-1]}", body(text, nested.end()), header
    for kind, _, text, header in classes.get(names[-1], []):
        if kind == "struct":
            return names[-1], text, header
    return None


def members(text):
    """The data members declared at the top level of a struct's body."""
    flat, depth = "", 0
    for char in text:
        if char == "{":
            depth += 1
            flat += "{}" if depth == 1 else ""
        elif char == "}":
            depth -= 1
        elif depth == 0:
            flat += char
    for statement in flat.split(";"):
        statement = re.sub(r"^(\s*(public|private|protected)\s*:)+", "", statement).strip()
        head = re.sub(r"<[^;]*>", "<>", statement.split("=")[0].split("{}")[0])
        if statement and "(" not in head and not re.match(r"(using|friend|enum|static)\b",
                                                            statement):
            yield statement.replace("{}", "")


def constructor_joins(name, text, header, classes, found):
    """Adds the joins of the constructors of class `name`, whose body is `text`, to `found`."""
    widget = is_widget(name, classes)
    for match in re.finditer(r"(?m)^\s*(?:explicit\s+)?" + name + r"\s*\(", text):
        for parameter in split_top(body(text, match.end()), ","):
            join = declaration(parameter)
            if join is None:
                words = re.sub(r"\b(const)\b|[&*]", "", parameter.split("=")[0]).split()
                handed = bundle(words[0], name, classes) if len(words) == 2 else None
                if handed is None or str(handed[2]) in ROOT:
                    continue
                for member in members(handed[1]):
                    kept = declaration(member)
                    if kept and not (kept[0] != "function" and is_widget(kept[2], classes)):
                        found[f"{handed[0]}::{kept[1]}"] = handed[2]
                continue
            kind, parameter_name, type_ = join
            if parameter_name == "parent":
                continue
            if kind != "function" and is_widget(type_, classes):
                continue
            if kind == "function" and widget:
                continue
            found[f"{name}({parameter_name})"] = header


def joins(classes):
    """Each nullable join of app/: "Class(parameter)" or "Bundle::member" -> its header."""
    found = {}
    for name, declarations in classes.items():
        for _, _, text, header in declarations:
            if str(header) not in ROOT:
                constructor_joins(name, text, header, classes, found)
    return found


def main():
    found = joins(read_headers())
    problems = [f"{header}: {join} is a nullable join with no reason given in "
                f"scripts/check-joins.py" for join, header in sorted(found.items())
                if join not in ALLOWED]
    problems += [f"scripts/check-joins.py: {join} is allowed but no longer a nullable join"
                 for join in sorted(ALLOWED) if join not in found]
    if len(found) > LIMIT:
        problems.append(f"{len(found)} nullable constructor joins in app/, more than {LIMIT}")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
