#!/usr/bin/env python3
"""Checks that every core module declares exactly the modules it includes.

Each folder under core/ is one static library made by quillora_core_module(<Name> DEPS ...).
A module may include headers only from itself and from the modules listed in its DEPS, and
every listed module must be included somewhere, so the list says what the code really uses.
Nothing under core/ may include platform/ or app/ headers.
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


def declared_deps(cmake_file):
    text = re.sub(r"#.*", "", cmake_file.read_text())
    match = MODULE_CALL.search(text)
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
    for line in problems:
        print(line)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
