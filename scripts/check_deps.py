#!/usr/bin/env python3
"""Checks that every package's declared CMake dependencies match its includes.

A package is a folder below src/ with a CMakeLists.txt calling zorv_package().
Its library sources (every .cpp/.h but *_test.cpp and *_for_test.h) must
declare in DEPS exactly the packages and system libraries they include. Its
tests (with the test helpers they include, followed through their own
includes) may include, besides, what TEST_DEPS declares, and TEST_DEPS holds
nothing they do not include. Prints each mismatch and exits 1 if there is one;
with --fix, rewrites the zorv_package() lists to match instead.
"""
import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
SRC = os.path.join(ROOT, "src")

# System headers and the imported target that provides them.
SYSTEM = [
    (re.compile(r"^curl/"), "CURL::libcurl"),
    (re.compile(r"^openssl/"), "OpenSSL::"),
    (re.compile(r"^simdjson\.h$"), "simdjson::simdjson"),
    (re.compile(r"^(jq|jv)\.h$"), "zorv_jq"),
    (re.compile(r"^libsecret/"), "PkgConfig::SECRET"),
    (re.compile(r"^utf8proc\.h$"), "PkgConfig::UTF8PROC"),
]
CHECKED_SYSTEM = {name for _, name in SYSTEM}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]', re.M)
CALL = re.compile(r"zorv_package\((.*?)\)", re.S)


def is_test_file(name):
    return name.endswith("_test.cpp") or name.endswith("_for_test.h")


def checked(word):
    return word.startswith("zorv_") or normal(word) in CHECKED_SYSTEM


def normal(word):
    return "OpenSSL::" if word.startswith("OpenSSL::") else word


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
                for pattern, name in SYSTEM:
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
    used_by_tests = includes_of(tests, pkgs, True) - {me} - used
    return used, used_by_tests


def rewrite(text, deps, test_deps, used, used_by_tests):
    def merged(old, wanted):
        keep = [w for w in old if not checked(w) or normal(w) in wanted]
        have = {normal(w) for w in keep}
        extra = sorted(w for w in wanted if w not in have)
        return keep + [("OpenSSL::Crypto" if w == "OpenSSL::" else w) for w in extra]

    new_deps = merged(deps, used)
    new_test = merged(test_deps, used_by_tests)
    words = []
    if new_deps:
        words += ["DEPS"] + new_deps
    if new_test:
        words += ["TEST_DEPS"] + new_test
    return CALL.sub(lambda m: "zorv_package(" + " ".join(words) + ")", text, count=1)


def main():
    fix = "--fix" in sys.argv[1:]
    pkgs = packages()
    problems = []
    for rel, text in sorted(pkgs.items()):
        deps, test_deps = declared(text)
        used, used_by_tests = analyse(rel, text, pkgs)
        have = {normal(w) for w in deps if checked(w)}
        have_test = {normal(w) for w in test_deps if checked(w)}
        found = []
        found += [f"{rel}: includes {n} but DEPS does not declare it" for n in sorted(used - have)]
        found += [f"{rel}: DEPS declares {n}, which it does not include" for n in sorted(have - used)]
        found += [f"{rel}: tests include {n} but TEST_DEPS does not declare it"
                  for n in sorted(used_by_tests - have - have_test)]
        found += [f"{rel}: TEST_DEPS declares {n}, which the tests do not include"
                  for n in sorted(have_test - used_by_tests)]
        if found and fix:
            path = os.path.join(SRC, rel, "CMakeLists.txt")
            open(path, "w").write(rewrite(text, deps, test_deps, used, used_by_tests))
        problems += found
    for p in problems:
        print(p)
    verb = "fixed" if fix else "found"
    print(f"dependency check: {len(problems)} mismatch(es) {verb} in {len(pkgs)} packages")
    return 1 if problems and not fix else 0


if __name__ == "__main__":
    sys.exit(main())
