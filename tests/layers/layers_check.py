#!/usr/bin/env python3
"""The arrows between the rooms, read from the source: every #include, every CMake link to a
Varelto:: library and every import of the page's modules. The engine computes, the screen model
decides, the faces draw; an arrow that runs back up, or from one face into another, fails.

    layers_check.py ROOT          -> status 0, or one line per forbidden arrow and status 1
    layers_check.py --self-test   -> plants each kind of forbidden arrow in a copy-free fixture
                                     and checks that every one is reported

Rooms are the project's top folders; web/bindings is the page's engine room, web/site the page.
"""
import os
import re
import sys
import tempfile

ENGINE = {"model", "analysis", "interchange"}
PLATFORM = {"cases", "userlocale", "report"}

# What each room may include or link, besides itself. `version` (the generated version header
# and its library) is a fact every room may read.
ALLOWED = {
    "model": set(),
    "analysis": {"model"},
    "interchange": {"model"},
    "screen": ENGINE,
    "cases": ENGINE,
    "userlocale": {"model"},
    "report": ENGINE | {"screen"},
    "ui": ENGINE | {"screen"} | PLATFORM,
    "cli": ENGINE | {"screen"} | PLATFORM,
    "web": ENGINE | {"screen", "report"},
    "app": ENGINE | {"screen"} | PLATFORM | {"ui"},
}
ROOMS = set(ALLOWED)

# Headers the plain rooms (engine and screen model, built for WebAssembly) never include: Qt, POSIX
# and the platform's locale, ICU, iconv, emscripten's own.
PLAIN = ENGINE | {"screen"}
PLATFORM_HEADER = re.compile(
    r"^(Q[A-Za-z]*|Qt[A-Za-z]*/.*|unicode/.*|iconv\.h|unistd\.h|fcntl\.h|sys/.*|pthread\.h|dlfcn\.h"
    r"|langinfo\.h|dirent\.h|poll\.h|signal\.h|csignal|termios\.h|spawn\.h|locale\.h|clocale|locale"
    r"|emscripten(/.*)?|emscripten\.h)$")
# Qt in the command line only in the PDF plug-in, a library of its own that varelto-cli loads.
QT_HEADER = re.compile(r"^(Q[A-Za-z]*|Qt[A-Za-z]*/.*)$")
CLI_QT_ALLOWED = {"cli/pdf_plugin.cpp"}

# CMake library names to rooms.
LIBRARY_ROOM = {
    "model": "model", "analysis": "analysis", "interchange": "interchange", "screen": "screen",
    "cases": "cases", "locale": "userlocale", "report": "report", "report_page": "report",
    "ui": "ui", "layout": "ui", "cli_core": "cli", "desktop": "app",
}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
LINK = re.compile(r"target_link_libraries\s*\(([^)]*)\)", re.S)
JS_IMPORT = re.compile(r"""(?:^|[;\s])(?:import|export)\s[^'";]*?from\s*['"]([^'"]+)['"]"""
                       r"""|import\s*\(\s*['"`]([^'"`]+)['"`]\s*\)"""
                       r"""|^\s*import\s*['"]([^'"]+)['"]""", re.M)
SOURCE = (".h", ".hpp", ".cpp", ".cc", ".in")


def room_of(rel):
    parts = rel.split("/")
    if parts[0] == "web":
        return "web" if len(parts) > 1 and parts[1] == "bindings" else None
    return parts[0] if parts[0] in ROOMS else None


def check_cpp(root, rel, room, problems):
    with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
        text = f.read()
    for match in INCLUDE.finditer(text):
        kind, header = match.groups()
        line = text.count("\n", 0, match.start()) + 1
        where = f"{rel}:{line}"
        first = header.split("/")[0]
        if "/" in header and first in ROOMS and first != room and first not in ALLOWED[room]:
            problems.append(f"{where}: {room}/ includes {header} ({first}/ lies above it or beside it)")
        if kind == "<" and room in PLAIN and PLATFORM_HEADER.match(header):
            problems.append(f"{where}: {room}/ is plain C++ and includes <{header}>")
        if kind == "<" and room == "cli" and rel not in CLI_QT_ALLOWED and QT_HEADER.match(header):
            problems.append(f"{where}: cli/ uses no Qt and includes <{header}>")


def check_cmake(root, rel, room, problems):
    with open(os.path.join(root, rel), encoding="utf-8") as f:
        text = f.read()
    for match in LINK.finditer(text):
        line = text.count("\n", 0, match.start()) + 1
        for lib in re.findall(r"Varelto::(\w+)", match.group(1)):
            target = LIBRARY_ROOM.get(lib)
            if target and target != room and target not in ALLOWED[room]:
                problems.append(f"{rel}:{line}: {room}/ links Varelto::{lib} ({target}/ lies above it or beside it)")


def check_site(root, problems):
    site = os.path.abspath(os.path.join(root, "web", "site"))
    for folder, _, files in os.walk(site):
        for name in files:
            if not name.endswith((".js", ".mjs", ".html")):
                continue
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, root)
            with open(path, encoding="utf-8") as f:
                text = f.read()
            targets = [(m.start(i), m.group(i)) for m in JS_IMPORT.finditer(text)
                       for i in range(1, 4) if m.group(i)]
            if name.endswith(".html"):
                targets += [(m.start(1), m.group(1)) for m in
                            re.finditer(r"""<(?:script|link)\b[^>]*?(?:src|href)\s*=\s*["']([^"']+)["']""", text)]
            for start, target in targets:
                line = text.count("\n", 0, start) + 1
                if re.match(r"^(?:[a-z][a-z0-9+.-]*:|//)", target, re.I):
                    problems.append(f"{rel}:{line}: the page loads {target} from elsewhere (every file is served with it)")
                    continue
                resolved = os.path.normpath(os.path.join(folder, target.split("?")[0]))
                if not resolved.startswith(site + os.sep):
                    problems.append(f"{rel}:{line}: the page imports {target}, outside the page")


def check(root):
    problems = []
    for folder, dirs, files in os.walk(root):
        dirs[:] = [d for d in dirs if not d.startswith((".", "build"))]
        for name in files:
            rel = os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")
            room = room_of(rel)
            if room is None:
                continue
            if name.endswith(SOURCE):
                check_cpp(root, rel, room, problems)
            elif name == "CMakeLists.txt":
                check_cmake(root, rel, room, problems)
    check_site(root, problems)
    return problems


def self_test():
    """Each forbidden arrow, planted in a small tree, must be reported; the allowed ones not."""
    planted = {
        "model/budget.h": '#include "screen/form_state.h"\n',          # engine -> screen model
        "analysis/risk.cpp": '#include "cases/case_store.h"\n',        # engine -> platform
        "interchange/x.cpp": "#include <QString>\n",                    # engine -> Qt
        "screen/y.cpp": '#include "ui/controls.h"\n#include <unistd.h>\n',  # screen -> face, POSIX
        "screen/z.cpp": '#include "cases/case_file.h"\n',              # screen -> cases
        "cli/a.cpp": '#include "ui/errors.h"\n#include <QFile>\n',      # face -> face, Qt in cli
        "ui/b.cpp": '#include "cli/cli.h"\n',                           # face -> face
        "web/bindings/c.cpp": '#include "cases/journal.h"\n',          # page engine -> POSIX room
        "screen/CMakeLists.txt": "target_link_libraries(s PUBLIC Varelto::model Varelto::ui)\n",
        "web/site/js/app.js": "import { x } from './ok.js';\nimport y from '../../../cli/z.js';\n"
                              "import z from 'https://cdn.example/z.js';\n",
    }
    allowed = {
        "screen/ok.cpp": '#include "analysis/limits.h"\n#include <vector>\n',
        "cli/pdf_plugin.cpp": "#include <QGuiApplication>\n",
        "ui/ok.cpp": '#include "screen/form_state.h"\n#include "cases/case_store.h"\n#include <QWidget>\n',
        "web/site/js/ok.js": "import { el } from './dom.js';\nconst m = await import('./whatif.js');\n",
    }
    expected = {
        "model/budget.h:1", "analysis/risk.cpp:1", "interchange/x.cpp:1", "screen/y.cpp:1",
        "screen/y.cpp:2", "screen/z.cpp:1", "cli/a.cpp:1", "cli/a.cpp:2", "ui/b.cpp:1",
        "web/bindings/c.cpp:1", "screen/CMakeLists.txt:1", "web/site/js/app.js:2",
        "web/site/js/app.js:3",
    }
    with tempfile.TemporaryDirectory() as root:
        for rel, text in {**planted, **allowed}.items():
            path = os.path.join(root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
        found = check(root)
    places = {":".join(p.split(":")[:2]) for p in found}
    missing = expected - places
    extra = places - expected
    for p in sorted(missing):
        print(f"self-test: the forbidden arrow at {p} was not reported")
    for p in sorted(extra):
        print(f"self-test: an allowed arrow was reported: {[f for f in found if f.startswith(p)]}")
    return 1 if missing or extra else 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    if len(argv) != 2:
        print("usage: layers_check.py ROOT | --self-test", file=sys.stderr)
        return 2
    problems = check(argv[1])
    for p in problems:
        print(p)
    print(f"{len(problems)} forbidden arrow{'' if len(problems) == 1 else 's'}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
