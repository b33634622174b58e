#!/usr/bin/env python3
"""Checks that every package's declared CMake dependencies match its includes.

A package is a folder below src/ with a CMakeLists.txt calling zorv_package().
Its library sources (every .cpp/.h but *_test.cpp and *_for_test.h) must
declare in DEPS exactly the packages and system libraries they include. Its
tests (with the test helpers they include, followed through their own
includes) may include, besides, what TEST_DEPS declares, and TEST_DEPS holds
nothing they do not include. Prints each mismatch and exits 1 if there is one;
with --fix, rewrites the zorv_package() lists to match instead.

It also holds the top-level folders below src/ to one order (FOLDER_ORDER,
lowest first): a file, test or not, includes from its own folder and from the
folders before it, never from one after it, so that no two folders depend on
each other. Such an include cannot be fixed by --fix: the code has to move.
A new top-level folder has to be given its place in the order.
"""
import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
SRC = os.path.join(ROOT, "src")

# System headers: the name they are checked under, the targets that provide
# them, and whether a package that includes them must declare one (headers in
# the compiler's default search path need no target when the library is
# loaded at run time).
SYSTEM = [
    (re.compile(r"^curl/"), "curl", ("CURL::libcurl",), False),
    (re.compile(r"^openssl/"), "openssl", ("OpenSSL::Crypto", "OpenSSL::SSL"), False),
    (re.compile(r"^simdjson\.h$"), "simdjson", ("simdjson::simdjson",), True),
    (re.compile(r"^(jq|jv)\.h$"), "jq", ("zorv_jq", "zorv_jq_headers"), True),
    (re.compile(r"^libsecret/"), "secret", ("zorv_secret_headers", "PkgConfig::SECRET"), True),
    (re.compile(r"^utf8proc\.h$"), "utf8proc", ("PkgConfig::UTF8PROC",), True),
]
CANONICAL = {target: name for _, name, targets, _ in SYSTEM for target in targets}
OPTIONAL = {name for _, name, _, required in SYSTEM if not required}
FIRST_TARGET = {name: targets[0] for _, name, targets, _ in SYSTEM}
# The top-level folders below src/, lowest first; src/main.cpp stands above all.
FOLDER_ORDER = [
    "platform",
    "support",
    "storage",
    "terminal",
    "protocol",
    "command",
    "format",
    "run",
    "interactive",
    "help",
    "autocomplete",
    "clientcommands",
    "app",
]
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]', re.M)
CALL = re.compile(r"zorv_package\((.*?)\)", re.S)


def is_test_file(name):
    return name.endswith("_test.cpp") or name.endswith("_for_test.h")


def normal(word):
    return CANONICAL.get(word, word)


def checked(word):
    return word.startswith("zorv_") or word in CANONICAL


def packages():
    found = {}
    for dirpath, _, files in os.walk(SRC):
        if "CMakeLists.txt" in files and dirpath != SRC:
            text = open(os.path.join(dirpath, "CMakeLists.txt")).read()
            if CALL.search(text):
                found[os.path.relpath(dirpath, SRC)] = text
    return found


def declared(text):
    deps, test_deps, current = [], [], None
    for word in CALL.search(text).group(1).split():
        if word in ("DEPS", "TEST_DEPS"):
            current = deps if word == "DEPS" else test_deps
        elif current is not None:
            current.append(word)
    return deps, test_deps


def target(rel):
    return "zorv_" + rel.replace("/", "_")


def includes_of(files, pkgs, follow_test_helpers):
    """Targets the files include; a test helper header included from another
    folder (or a header of a folder that is no package) is followed through
    its own includes, since a header-only helper needs what it includes."""
    result, seen, todo = set(), set(), list(files)
    while todo:
        f = todo.pop()
        if f in seen or not os.path.exists(f):
            continue
        seen.add(f)
        for kind, path in INCLUDE.findall(open(f, errors="replace").read()):
            if kind == '"':
                folder = os.path.dirname(path)
                if folder in pkgs:
                    result.add(target(folder))
                if follow_test_helpers and (folder not in pkgs or is_test_file(path)):
                    todo.append(os.path.join(SRC, path))
            else:
                for pattern, name, _, _ in SYSTEM:
                    if pattern.search(path):
                        result.add(name)
    return result


def analyse(rel, text, pkgs):
    folder = os.path.join(SRC, rel)
    names = sorted(n for n in os.listdir(folder) if n.endswith((".cpp", ".h")))
    lib = [os.path.join(folder, n) for n in names if not is_test_file(n)]
    tests = [os.path.join(folder, n) for n in names if is_test_file(n)]
    me = target(rel)
    used = includes_of(lib, pkgs, False) - {me}
    used_by_tests = includes_of(tests, pkgs, True) - {me}
    return used, used_by_tests


def rewrite(text, deps, test_deps, used, used_by_tests):
    def merged(old, wanted):
        keep = [w for w in old if not checked(w) or normal(w) in wanted]
        have = {normal(w) for w in keep}
        extra = sorted(w for w in wanted if w not in have)
        return keep + [FIRST_TARGET.get(w, w) for w in extra]

    new_deps = merged(deps, used)
    new_test = merged(test_deps, used_by_tests - used)
    words = []
    if new_deps:
        words += ["DEPS"] + new_deps
    if new_test:
        words += ["TEST_DEPS"] + new_test
    return CALL.sub(lambda m: "zorv_package(" + " ".join(words) + ")", text, count=1)


def order_problems():
    """Includes against FOLDER_ORDER and top-level folders it does not place."""
    rank = {name: i for i, name in enumerate(FOLDER_ORDER)}
    found = []
    for name in sorted(os.listdir(SRC)):
        if os.path.isdir(os.path.join(SRC, name)) and name not in rank:
            found.append(f"src/{name}: a top-level folder that FOLDER_ORDER does not place")
    for dirpath, _, files in os.walk(SRC):
        rel_dir = os.path.relpath(dirpath, SRC)
        own = rel_dir.split(os.sep)[0]
        if own not in rank:
            continue
        for name in sorted(files):
            if not name.endswith((".cpp", ".h")):
                continue
            rel = os.path.join(rel_dir, name)
            text = open(os.path.join(dirpath, name), errors="replace").read()
            for kind, path in INCLUDE.findall(text):
                other = path.split("/")[0]
                if kind == '"' and "/" in path and rank.get(other, -1) > rank[own]:
                    found.append(f"{rel}: includes {path}, but {other} comes after {own} "
                                 "in the folder order")
    return found


def main():
    fix = "--fix" in sys.argv[1:]
    pkgs = packages()
    ordering = order_problems()
    problems = []
    for rel, text in sorted(pkgs.items()):
        deps, test_deps = declared(text)
        used, used_by_tests = analyse(rel, text, pkgs)
        have = {normal(w) for w in deps if checked(w)}
        have_test = {normal(w) for w in test_deps if checked(w)}
        found = []
        found += [f"{rel}: includes {n} but DEPS does not declare it"
                  for n in sorted(used - have - OPTIONAL)]
        found += [f"{rel}: DEPS declares {n}, which it does not include" for n in sorted(have - used)]
        found += [f"{rel}: tests include {n} but TEST_DEPS does not declare it"
                  for n in sorted(used_by_tests - have - have_test - OPTIONAL)]
        found += [f"{rel}: TEST_DEPS declares {n}, which the tests do not include"
                  for n in sorted(have_test - used_by_tests)]
        if found and fix:
            path = os.path.join(SRC, rel, "CMakeLists.txt")
            open(path, "w").write(rewrite(text, deps, test_deps, used, used_by_tests))
        problems += found
    for p in problems + ordering:
        print(p)
    verb = "fixed" if fix else "found"
    print(f"dependency check: {len(problems)} mismatch(es) {verb} in {len(pkgs)} packages, "
          f"{len(ordering)} include(s) against the folder order")
    return 1 if ordering or (problems and not fix) else 0


if __name__ == "__main__":
    sys.exit(main())
