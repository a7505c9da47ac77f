#!/usr/bin/env python3
"""Checks that every core and app module declares exactly the modules it includes.

Each folder under core/ is one static library made by quillora_core_module(<Name> DEPS ...).
A module may include headers only from itself and from the modules listed in its DEPS, and
every listed module must be included somewhere, so the list says what the code really uses.
Nothing under core/ may include platform/ or app/ headers.

Each folder under app/ with a CMakeLists.txt is one static library made by
quillora_app_module(<Folder> DEPS ...), whose DEPS name app folders and core modules
(core-<Folder>). The same two rules hold, and the application is layered:
Kit < Shell < KeyRecorder < rooms < Registry. A module depends only on lower layers, so a room
never includes another room or the registry, the shell knows no room, and the key recorder
(the row that the keys page and onboarding's key screen both embed) knows neither. No module
includes the files of the application root (AppContext, app/Wiring/) or platform/.
No view includes the key path: keys are recorded and read through the shortcuts model.
The engines (app/Engines) stand beside the views: they include no other app module and no
widget, and no module but the root includes them.
An app header is always included by its whole path, "app/Kit/Buttons.h", wherever the
including file lives (app/, tests/, bench/, fuzz/), so an app and a core header of one
folder name are never taken for each other. Only the composition root (AppContext, main.cpp)
sits loose in app/; everything else lives in a module or in app/Wiring/.
The wiring takes what it connects, never the root: no file of app/Wiring/ includes AppContext.h,
so the root calls the wiring and never the other way round.
Exits non-zero and prints one line per problem.
"""

import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
CORE = ROOT / "core"
MODULE_CALL = re.compile(r"quillora_core_module\(\s*(\w+)([^)]*)\)", re.S)
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]', re.M)
FORBIDDEN_ROOTS = ("platform/", "app/")
# App modules that are controllers rather than views and so may read a platform interface (a
# header at the top of platform/, never a backend): the pill follows the pointer's motion, and
# the window controller asks the window manager for its hints.
PLATFORM_INTERFACE_USERS = {"Pill", "Shell", "Engines"}
ENGINES = "Engines"
ROOT_FILES = {"AppContext.h", "AppContext.cpp", "main.cpp", "CMakeLists.txt"}


def declared_deps(cmake_file, call=None):
    """The module a CMakeLists.txt declares (core's call, or the one given) and its DEPS."""
    text = re.sub(r"#.*", "", cmake_file.read_text())
    match = (call or MODULE_CALL).search(text)
    if not match:
        return None, set()
    words = match.group(2).split()
    deps, collecting = set(), False
    for word in words:
        if word in ("DEPS", "LIBS"):
            collecting = word == "DEPS"
        elif collecting:
            deps.add(word)
    return match.group(1), deps


APP = ROOT / "app"
PLATFORM = ROOT / "platform"
APP_MODULE_CALL = re.compile(r"quillora_app_module\(\s*(\w+)([^)]*)\)", re.S)
# The layers of the application, lowest first. A folder not named here is a room (a view of
# the window: a room, the pill, onboarding, updates).
APP_LAYERS = {"Kit": 0, "Shell": 1, "KeyRecorder": 2, "Registry": 4}
ROOM_LAYER = 3
LAYER_ORDER = "Kit < Shell < KeyRecorder < rooms < Registry"


def app_layer(name):
    return APP_LAYERS.get(name, ROOM_LAYER)


def declared_app_deps(cmake_file):
    return declared_deps(cmake_file, APP_MODULE_CALL)


def owner_of(path, app_modules, core_names):
    """The module a header belongs to: an app module, core-<Name>, "app" (the root) or
    "platform"; None for a header outside the project."""
    try:
        relative = path.relative_to(APP)
        top = relative.parts[0] if len(relative.parts) > 1 else None
        return top if top in app_modules else "app"
    except ValueError:
        pass
    try:
        relative = path.relative_to(CORE)
        if len(relative.parts) > 1 and relative.parts[0] in core_names:
            return "core-" + relative.parts[0]
    except ValueError:
        pass
    try:
        path.relative_to(PLATFORM)
        return "platform"
    except ValueError:
        return None


def resolve(include, source, app_modules, core_names):
    """Where a quoted include lands, the way the compiler finds it: beside the including file,
    then from the root, core/ and platform/. Two candidates in different places are
    ambiguous."""
    beside = source.parent / include
    if beside.is_file():
        return [owner_of(beside.resolve(), app_modules, core_names)]
    found = []
    for base in (ROOT, CORE, PLATFORM):
        candidate = base / include
        if candidate.is_file():
            found.append(owner_of(candidate.resolve(), app_modules, core_names))
    return found


def bare_app_includes(problems):
    """Every include that lands in app/ must say so: "app/…"."""
    for top in ("app", "tests", "bench", "fuzz"):
        folder = ROOT / top
        if not folder.is_dir():
            continue
        for source in sorted(folder.rglob("*")):
            if source.suffix not in (".h", ".cpp") or "build" in source.relative_to(ROOT).parts:
                continue
            for include in INCLUDE.findall(source.read_text(errors="replace")):
                if include.startswith("app/"):
                    if not (ROOT / include).is_file():
                        problems.append(f"{source.relative_to(ROOT)}: includes {include}, "
                                        f"which does not exist")
                    continue
                beside = (source.parent / include)
                lands = beside.resolve() if beside.is_file() else None
                if lands is None and (APP / include).is_file() and top != "app":
                    lands = (APP / include).resolve()
                if lands is None:
                    continue
                try:
                    relative = lands.relative_to(APP)
                except ValueError:
                    continue
                problems.append(f"{source.relative_to(ROOT)}: includes {include}; write "
                                f"\"app/{relative.as_posix()}\"")


def wiring_without_root(problems):
    """The wiring is handed the owners it joins; only the root knows the root."""
    wiring = APP / "Wiring"
    root_header = (APP / "AppContext.h").resolve()
    for source in sorted(wiring.rglob("*")):
        if source.suffix not in (".h", ".cpp"):
            continue
        for include in INCLUDE.findall(source.read_text(errors="replace")):
            for base in (source.parent, ROOT, APP):
                if (base / include).resolve() == root_header:
                    problems.append(f"{source.relative_to(ROOT)}: includes {include}; the wiring "
                                    f"takes the owners it connects, never the root")
                    break


def check_app(core_names, problems):
    for loose in sorted(APP.iterdir()):
        if loose.is_file() and loose.name not in ROOT_FILES:
            problems.append(f"app/{loose.name}: a loose file of the application; it belongs "
                            f"in a module or in app/Wiring/")
    modules = sorted(p for p in APP.iterdir() if (p / "CMakeLists.txt").is_file())
    names = {p.name for p in modules}
    for folder in modules:
        name, deps = declared_app_deps(folder / "CMakeLists.txt")
        if name is None:
            problems.append(f"app/{folder.name}: no quillora_app_module() call")
            continue
        if name != folder.name:
            problems.append(f"app/{folder.name}: module is named {name}")
        for dep in sorted(deps):
            if dep.startswith("core-"):
                if dep[len("core-"):] not in core_names:
                    problems.append(f"app/{folder.name}/CMakeLists.txt: DEPS names unknown "
                                    f"module {dep}")
            elif dep not in names:
                problems.append(f"app/{folder.name}/CMakeLists.txt: DEPS names unknown "
                                f"module {dep}")
            elif dep == ENGINES or folder.name == ENGINES:
                problems.append(f"app/{folder.name}/CMakeLists.txt: DEPS lists {dep}; the "
                                f"engines and the views meet only in the application root")
            elif app_layer(dep) >= app_layer(folder.name):
                problems.append(f"app/{folder.name}/CMakeLists.txt: DEPS lists {dep}, which is "
                                f"not below {folder.name} ({LAYER_ORDER})")
        used = set()
        for source in sorted(folder.rglob("*")):
            if source.suffix not in (".h", ".cpp"):
                continue
            relative = source.relative_to(ROOT)
            text = source.read_text(errors="replace")
            if folder.name == ENGINES and re.search(r"#\s*include\s*<(QtWidgets/|QWidget|QMenu|"
                                                    r"QApplication)", text):
                problems.append(f"{relative}: an engine includes a widget header")
            for include in INCLUDE.findall(text):
                owners = set(resolve(include, source, names, core_names))
                owners.discard(None)
                if len(owners) > 1:
                    problems.append(f"{relative}: {include} is ambiguous "
                                    f"({', '.join(sorted(owners))})")
                    continue
                if not owners:
                    continue
                owner = owners.pop()
                if include == "Hotkeys/KeyPath.h" and folder.name != ENGINES:
                    problems.append(f"{relative}: includes {include}; a view records and reads "
                                    f"keys through the shortcuts model, never the key path")
                    continue
                if include == "Shell/AppModels.h" and app_layer(folder.name) == ROOM_LAYER:
                    problems.append(f"{relative}: includes {include}; a room is given the "
                                    f"models it lists, never the whole set")
                    continue
                if owner == folder.name:
                    continue
                if owner == "app":
                    problems.append(f"{relative}: includes {include}, a file of the "
                                    f"application root (composition root, engines, wiring)")
                    continue
                if owner == "platform" and "/" not in include and \
                        folder.name in PLATFORM_INTERFACE_USERS:
                    continue
                if owner == "platform":
                    problems.append(f"{relative}: includes {include}, a platform header")
                    continue
                used.add(owner)
                if owner not in deps:
                    problems.append(f"{relative}: includes {include} but {folder.name} "
                                    f"does not list {owner} in DEPS")
        for dep in sorted(deps - used):
            if dep != "core-Base" and (dep in names or dep[len("core-"):] in core_names):
                problems.append(f"app/{folder.name}/CMakeLists.txt: DEPS lists {dep}, "
                                f"which no file of {folder.name} includes")


def main():
    modules = sorted(p for p in CORE.iterdir() if (p / "CMakeLists.txt").is_file())
    names = {p.name for p in modules}
    problems = []
    for folder in modules:
        name, deps = declared_deps(folder / "CMakeLists.txt")
        if name is None:
            problems.append(f"core/{folder.name}: no quillora_core_module() call")
            continue
        if name != folder.name:
            problems.append(f"core/{folder.name}: module is named {name}")
        used = set()
        for source in sorted(folder.rglob("*")):
            if source.suffix not in (".h", ".cpp"):
                continue
            relative = source.relative_to(ROOT)
            for include in INCLUDE.findall(source.read_text(errors="replace")):
                if include.startswith(FORBIDDEN_ROOTS):
                    problems.append(f"{relative}: core includes {include}")
                    continue
                top = include.split("/", 1)[0]
                if "/" not in include or top not in names or top == folder.name:
                    continue
                used.add(top)
                if top not in deps:
                    problems.append(f"{relative}: includes {include} but {folder.name} "
                                    f"does not list {top} in DEPS")
        for dep in sorted(deps - used):
            if dep not in names:
                problems.append(f"core/{folder.name}/CMakeLists.txt: DEPS names unknown "
                                f"module {dep}")
            elif dep != "Base":
                problems.append(f"core/{folder.name}/CMakeLists.txt: DEPS lists {dep}, "
                                f"which no file of {folder.name} includes")
    check_app(names, problems)
    wiring_without_root(problems)
    bare_app_includes(problems)
    for line in problems:
        print(line)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
