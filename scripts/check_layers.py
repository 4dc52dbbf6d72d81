#!/usr/bin/env python3
"""Checks the layering of the plug-in and of the stamping tool against their includes.

usage: check_layers.py [ROOT]   (the source tree, by default this script's parent)

Draws the graph of folders under plugin/ and under tools/stamp/ from the quoted
includes of their .h and .cpp files and prints it, lowest layer first. Fails when
an include runs from a folder to one in a higher layer, when a folder is in no
layer, or when includes close a circle, between folders or between units (a .h
and its .cpp are one unit). Includes from one tree into another are not its
layering and are left out.
"""
import os
import re
import sys

# Each tree and its layers, lowest first: a folder includes only its own files and
# those of folders before it. "." is the files that sit in the tree's own folder.
TREES = {
    "plugin": ["resources", "shared", "dv", "caption", "render", "settings", "host"],
    "tools/stamp": ["util", "dv", "ffmpeg", "input", "host", "output", "report", "options", "plan", "run", "."],
}
TITLES = {"plugin": "plug-in folders", "tools/stamp": "stamping tool folders"}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCE_SUFFIXES = (".h", ".cpp")


def unit_of(path):
    return os.path.splitext(path)[0]


def folder_of(tree, unit):
    parts = unit[len(tree) + 1:].split("/")
    return parts[0] if len(parts) > 1 else "."


def read_includes(root, tree):
    """The folders that hold sources, and (unit, file, line number, included unit)
    for every include of a file of the tree."""
    folders, found = set(), []
    for directory, _, names in sorted(os.walk(os.path.join(root, tree))):
        for name in sorted(names):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.relpath(os.path.join(directory, name), root).replace(os.sep, "/")
            folders.add(folder_of(tree, path))
            with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
                for number, line in enumerate(source, 1):
                    match = INCLUDE.match(line)
                    if match and match.group(1).startswith(tree + "/"):
                        found.append((unit_of(path), path, number, unit_of(match.group(1))))
    return folders, found


def circles(edges):
    """Each strongly connected group of more than one node, and one circle through it."""
    index, low, stack, on_stack, groups = {}, {}, [], set(), []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for target in sorted(edges.get(node, ())):
            if target not in index:
                visit(target)
                low[node] = min(low[node], low[target])
            elif target in on_stack:
                low[node] = min(low[node], index[target])
        if low[node] == index[node]:
            group = set()
            while True:
                member = stack.pop()
                on_stack.discard(member)
                group.add(member)
                if member == node:
                    break
            if len(group) > 1:
                groups.append(group)

    for node in sorted(edges):
        if node not in index:
            visit(node)
    return [(sorted(group), shortest_circle(edges, group)) for group in groups]


def shortest_circle(edges, group):
    start = min(group)
    came_from = {start: None}
    frontier = [start]
    while frontier:
        following = []
        for node in frontier:
            for target in sorted(edges.get(node, ())):
                if target == start:
                    path = [node]
                    while came_from[path[-1]] is not None:
                        path.append(came_from[path[-1]])
                    return list(reversed(path)) + [start]
                if target in group and target not in came_from:
                    came_from[target] = node
                    following.append(target)
        frontier = following
    return [start]


def check(root, tree="plugin"):
    """The tree's folder graph's lines and the faults found."""
    layers = TREES[tree]
    folders, includes = read_includes(root, tree)
    unit_edges, folder_edges = {}, {folder: set() for folder in folders}
    faults = ["%s/%s is in no layer" % (tree, folder) for folder in sorted(folders) if folder not in layers]
    for unit, path, number, target in includes:
        if unit != target:
            unit_edges.setdefault(unit, set()).add(target)
        source_folder, target_folder = folder_of(tree, unit), folder_of(tree, target)
        if source_folder == target_folder:
            continue
        folder_edges[source_folder].add(target_folder)
        folder_edges.setdefault(target_folder, set())
        if target_folder not in folders:
            faults.append("missing: %s:%d includes %s" % (path, number, target))
        elif (source_folder in layers and target_folder in layers and
                layers.index(target_folder) > layers.index(source_folder)):
            faults.append("back up: %s -> %s (%s:%d includes %s)" %
                          (source_folder, target_folder, path, number, target))
    for kind, edges in (("folders", folder_edges), ("files", unit_edges)):
        for group, circle in circles(edges):
            faults.append("circle of %s among %s, such as %s" % (kind, ", ".join(group), " -> ".join(circle)))

    def rank(folder):
        return (layers.index(folder) if folder in layers else len(layers), folder)

    width = max([len(f) for f in folder_edges] + [0])
    lines = []
    for folder in sorted(folder_edges, key=rank):
        targets = sorted(folder_edges[folder], key=rank)
        lines.append("%-*s -> %s" % (width, folder, ", ".join(targets)) if targets else folder)
    return lines, faults


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    failed = False
    for tree in TREES:
        if not os.path.isdir(os.path.join(root, tree)):
            continue
        lines, faults = check(root, tree)
        print("%s, lowest layer first:" % TITLES[tree])
        for line in lines:
            print("  " + line)
        for fault in faults:
            print(fault)
        failed = failed or bool(faults)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
