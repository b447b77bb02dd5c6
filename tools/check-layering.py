#!/usr/bin/env python3
"""Fails when a folder includes a header of a folder it does not link.

A folder is one with a CMakeLists.txt that defines a target (add_library, add_executable);
a file belongs to the nearest such folder above it. A folder "links" another when one of its
targets reaches one of the other's through target_link_libraries lines, directly or through
the libraries those link (a PUBLIC dependency is what its users may include as well), or
through the LIBS of a helper function call (the fuzz targets). Only the headers of folders
that build a library are judged: those of a folder without a target (platform/, headers only)
are open to every folder, and a folder of executables only (a test suite's helpers, the app's
main) shares a header by compiling its source into the user, which no link line shows.

Only includes written from the project root ("engine/ui.h") are judged; system headers,
generated ones and those found through an extra include directory are left alone.

Usage: check-layering.py [ROOT]   (ROOT defaults to the project this script sits in)
"""
import os
import re
import sys

SKIPPED_DIRS = {".git", "build", "Testing", "node_modules"}
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
COMMAND = re.compile(r"\b([A-Za-z_][A-Za-z0-9_]*)\s*\(([^()]*(?:\([^()]*\)[^()]*)*)\)", re.S)
LINK_KEYWORDS = {"PUBLIC", "PRIVATE", "INTERFACE", "LINK_PUBLIC", "LINK_PRIVATE"}


def cmake_commands(text):
    text = re.sub(r"#[^\n]*", "", text)
    for name, args in COMMAND.findall(text):
        yield name.lower(), args.split()


def read_folders(root):
    """Each folder with targets: its targets, and the link edges of every target."""
    targets = {}  # folder -> set of target names (plus the folder's own pseudo target)
    libraries = set()  # folders that build a library
    edges = {}    # target -> set of targets it links
    for here, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if d not in SKIPPED_DIRS)
        if "CMakeLists.txt" not in files:
            continue
        folder = os.path.relpath(here, root)
        with open(os.path.join(here, "CMakeLists.txt"), encoding="utf-8") as f:
            text = f.read()
        own = set()
        folder_target = "folder:" + folder
        for name, args in cmake_commands(text):
            if name in ("add_library", "add_executable") and args:
                own.add(args[0])
                if name == "add_library":
                    libraries.add(folder)
            elif name == "target_link_libraries" and args:
                edges.setdefault(args[0], set()).update(a for a in args[1:] if a not in LINK_KEYWORDS)
            elif "LIBS" in args:
                own.add(folder_target)
                edges.setdefault(folder_target, set()).update(args[args.index("LIBS") + 1:])
        if own:
            targets[folder] = own
    return targets, edges, libraries


def reach(start, edges):
    seen, todo = set(), list(start)
    while todo:
        t = todo.pop()
        if t in seen:
            continue
        seen.add(t)
        todo.extend(edges.get(t, ()))
    return seen


def owner(path, folders):
    folder = os.path.dirname(path)
    while folder not in folders:
        if folder in ("", "."):
            return None
        folder = os.path.dirname(folder)
    return folder


def violations(root):
    folders, edges, libraries = read_folders(root)
    found = []
    for here, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if d not in SKIPPED_DIRS)
        for name in sorted(files):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.relpath(os.path.join(here, name), root)
            mine = owner(path, folders)
            if mine is None:
                continue
            with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
                text = f.read()
            linked = None
            for match in INCLUDE.finditer(text):
                header = match.group(1)
                if not os.path.isfile(os.path.join(root, header)):
                    continue
                theirs = owner(header, folders)
                if theirs is None or theirs == mine or theirs not in libraries:
                    continue
                if linked is None:
                    linked = reach(folders[mine], edges)
                if linked.isdisjoint(folders[theirs]):
                    line = text.count("\n", 0, match.start()) + 1
                    found.append(f"{path}:{line}: includes {header}, but {mine}/ does not link "
                                 f"{theirs}/ ({', '.join(sorted(folders[theirs]))})")
    return found


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    found = violations(os.path.abspath(root))
    for line in found:
        print(line)
    if found:
        print(f"layering: {len(found)} include(s) of a folder that is not linked", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
