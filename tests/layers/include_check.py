#!/usr/bin/env python3
"""Holds every #include "..." of the project against the targets the build declares.

Usage: include_check.py TARGETS_FILE SOURCE_DIR

TARGETS_FILE is what lyr_describe_targets (cmake/Lyr.cmake) writes at configure time: one line
"layers|GROUP;GROUP;..." (folders from the bottom, a group's folders split by spaces) and one line
per target "NAME|TYPE|SOURCE_DIR|SOURCES|INCLUDE_DIRS|LINKS" (lists split by ';').

A file belongs to the targets that compile it; a header to those that compile the .cpp of its
name beside it, else to the libraries (else the programs) with sources in its folder or, where
there are none, in the nearest folder above. Each quoted include of a target's files is found as
the compiler finds it (the including file's folder, the target's include directories, the
project's root) and fails the check when
  - the file it names belongs to libraries of which the target links none directly,
  - it runs upward or across in the layer order: from a folder to one of a higher group, or to
    another folder of its own group,
  - a folder of the include, or of a library's file, has no place in the layer order;
and a target fails when it links a library of the program whose headers none of its files
include. Every fault is printed as "FILE:LINE: ..." (or "TARGET: ..."); the status is 1 when
there is one, else 0.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
LIBRARY_TYPES = ("STATIC_LIBRARY", "SHARED_LIBRARY")
SOURCE_SUFFIXES = (".cpp", ".cc", ".cxx")
HEADER_SUFFIXES = (".h", ".hpp")


class Target:
    def __init__(self, name, kind, source_dir, sources, includes, links):
        self.name = name
        self.kind = kind
        self.is_library = kind in LIBRARY_TYPES
        self.sources = [os.path.normpath(os.path.join(source_dir, s)) for s in sources]
        self.includes = [os.path.normpath(i) for i in includes]
        self.links = links


def split_list(text):
    return [item for item in text.split(";") if item]


def read_targets(path):
    layers = []
    targets = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            fields = line.rstrip("\n").split("|")
            if fields[0] == "layers":
                layers = [group.split() for group in split_list(fields[1])]
            elif len(fields) == 6:
                name, kind, source_dir, sources, includes, links = fields
                targets[name] = Target(name, kind, source_dir, split_list(sources),
                                       split_list(includes), split_list(links))
    return layers, targets


class Project:
    def __init__(self, root, layers, targets):
        self.root = os.path.abspath(root)
        self.targets = targets
        self.compiled = {}   # source file -> names of the targets that compile it
        self.in_folder = {}  # folder -> names of the targets with a source there
        for t in targets.values():
            for s in t.sources:
                if not self.inside(s):
                    continue
                self.compiled.setdefault(s, set()).add(t.name)
                self.in_folder.setdefault(os.path.dirname(s), set()).add(t.name)
        # folder relative to the root -> the rank of its group, from 0 at the bottom
        self.layer_of_folder = {}
        for rank, group in enumerate(layers):
            for folder in group:
                self.layer_of_folder[folder.strip("/")] = rank

    def inside(self, path):
        return path.startswith(self.root + os.sep)

    def relative(self, path):
        return os.path.relpath(path, self.root)

    def owners(self, path):
        """The targets a file belongs to."""
        if path in self.compiled:
            return self.compiled[path]
        base, suffix = os.path.splitext(path)
        if suffix in HEADER_SUFFIXES:
            for s in SOURCE_SUFFIXES:
                if base + s in self.compiled:
                    return self.compiled[base + s]
        folder = os.path.dirname(path)
        while self.inside(folder):
            names = self.in_folder.get(folder)
            if names:
                libraries = {n for n in names if self.targets[n].is_library}
                return libraries or names
            if self.relative(folder) in self.layer_of_folder:
                break  # a layer of its own, not built in this configuration
            folder = os.path.dirname(folder)
        return set()

    def layer(self, path):
        """(rank, layer folder) of a file, or None when its folder has no place."""
        folder = os.path.dirname(self.relative(path))
        best = None
        for layer_folder, rank in self.layer_of_folder.items():
            if folder == layer_folder or folder.startswith(layer_folder + "/"):
                if best is None or len(layer_folder) > len(best[1]):
                    best = (rank, layer_folder)
        return best

    def of_program(self, target):
        """Whether a target is made of the program's folders (not of the tests or benchmarks)."""
        layers = {self.layer(s) for s in target.sources if self.inside(s)}
        return any(l is not None and l[1] not in ("tests", "bench") for l in layers)

    def files_of(self, target):
        """The sources of a target and the headers that belong to it."""
        files = {s for s in target.sources if self.inside(s)}
        folders = {os.path.dirname(s) for s in files}
        for folder in list(folders):
            # Header-only folders below a source folder (support/ and the like).
            for dirpath, dirnames, _ in os.walk(folder):
                dirnames[:] = [d for d in dirnames
                               if os.path.join(dirpath, d) not in self.in_folder
                               and self.relative(os.path.join(dirpath, d)) not in self.layer_of_folder]
                folders.add(dirpath)
        for folder in folders:
            for entry in os.listdir(folder):
                path = os.path.join(folder, entry)
                if entry.endswith(HEADER_SUFFIXES) and target.name in self.owners(path):
                    files.add(path)
        return sorted(files)

    def resolve(self, including, name, target):
        for folder in [os.path.dirname(including)] + target.includes + [self.root]:
            path = os.path.normpath(os.path.join(folder, name))
            if os.path.isfile(path):
                return path
        return None


def check(project):
    faults = []
    for target in sorted(project.targets.values(), key=lambda t: t.name):
        linked = set(target.links)
        used = set()
        for path in project.files_of(target):
            here = project.layer(path)
            if here is None and target.is_library:
                faults.append(f"{project.relative(path)}: folder "
                              f"{os.path.dirname(project.relative(path))} has no place in the "
                              f"layer order (LYR_LAYERS)")
            with open(path, encoding="utf-8", errors="replace") as f:
                lines = f.readlines()
            for number, line in enumerate(lines, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                included = project.resolve(path, m.group(1), target)
                if included is None or not project.inside(included):
                    continue
                where = f'{project.relative(path)}:{number}: #include "{m.group(1)}"'
                owners = project.owners(included)
                libraries = sorted(n for n in owners if project.targets[n].is_library)
                used.update(libraries)
                if target.name not in owners and libraries and not linked.intersection(libraries):
                    faults.append(f"{where}: {target.name} does not link {' or '.join(libraries)}")
                there = project.layer(included)
                if there is None:
                    faults.append(f"{where}: folder {os.path.dirname(project.relative(included))} "
                                  f"has no place in the layer order (LYR_LAYERS)")
                elif here is not None and there[1] != here[1] and there[0] >= here[0]:
                    way = "upward" if there[0] > here[0] else "across its layer"
                    faults.append(f"{where}: runs {way}, from {here[1]} to {there[1]}")
        for lib in sorted(linked):
            t = project.targets.get(lib)
            if t is None or not t.is_library or lib in used:
                continue
            if project.of_program(t):
                faults.append(f"{target.name}: links {lib}, whose headers none of its files include")
    return faults


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    layers, targets = read_targets(argv[1])
    if not layers or not targets:
        print(f"{argv[1]}: no layers or no targets")
        return 1
    project = Project(argv[2], layers, targets)
    if not project.compiled:
        print(f"{argv[1]}: no target compiles a file under {project.root}")
        return 1
    faults = check(project)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} fault(s) in the includes against the targets' links")
        return 1
    print(f"{len(targets)} targets: every include is linked and runs down the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
