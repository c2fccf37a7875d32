#!/usr/bin/env python3
"""The include check on a small tree: exactly its faults are reported, the sound includes not.

Layers from the bottom: low, "mid side", high, tool. Targets: liblow (low/), libmid (mid/),
libside (side/), libhigh (high/, links liblow and libspare), libspare (spare/, in the layer of
low), tool (tool/, a program linking libhigh, which links liblow).
"""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

FILES = {
    "low/a.h": "",
    "low/a.cpp": '#include "low/a.h"\n#include "high/b.h"\n',           # upward, not linked
    "mid/m.h": "",
    "mid/m.cpp": '#include "mid/m.h"\n#include "side/s.h"\n',            # across, not linked
    "side/s.h": "",
    "side/s.cpp": '#include "side/s.h"\n',
    "spare/p.cpp": "",
    "spare/p.h": "",
    "high/b.h": '#include "low/a.h"\n',
    "high/b.cpp": '#include "b.h"\n\n#include "mid/m.h"\n#include "stray/x.h"\n',
    "high/only.h": '#include "mid/m.h"\n',                                # a header of libhigh
    "stray/x.h": "",
    # tool reaches liblow only through libhigh: not directly.
    "tool/tool.cpp": '#include "high/b.h"\n#include "low/a.h"\n#include <vector>\n',
}


def write_tree(root):
    for name, text in FILES.items():
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)
    lines = ["layers|low spare;mid side;high;tool"]
    def target(name, kind, folder, sources, links):
        srcs = ";".join(os.path.join(root, folder, s) for s in sources)
        lines.append(f"{name}|{kind}|{root}|{srcs}|{root}|{';'.join(links)}")
    target("liblow", "STATIC_LIBRARY", "low", ["a.cpp"], [])
    target("libmid", "STATIC_LIBRARY", "mid", ["m.cpp"], [])
    target("libside", "STATIC_LIBRARY", "side", ["s.cpp"], [])
    target("libspare", "STATIC_LIBRARY", "spare", ["p.cpp"], [])
    target("libhigh", "STATIC_LIBRARY", "high", ["b.cpp"], ["liblow", "libspare", "Ext::lib"])
    target("tool", "EXECUTABLE", "tool", ["tool.cpp"], ["libhigh"])
    targets = os.path.join(root, "targets.txt")
    with open(targets, "w") as f:
        f.write("\n".join(lines) + "\n")
    return targets


EXPECTED = {
    'low/a.cpp:2: #include "high/b.h": liblow does not link libhigh',
    'low/a.cpp:2: #include "high/b.h": runs upward, from low to high',
    'mid/m.cpp:2: #include "side/s.h": libmid does not link libside',
    'mid/m.cpp:2: #include "side/s.h": runs across its layer, from mid to side',
    'tool/tool.cpp:2: #include "low/a.h": tool does not link liblow',
    'high/b.cpp:3: #include "mid/m.h": libhigh does not link libmid',
    'high/b.cpp:4: #include "stray/x.h": folder stray has no place in the layer order (LYR_LAYERS)',
    'high/only.h:1: #include "mid/m.h": libhigh does not link libmid',
    "libhigh: links libspare, whose headers none of its files include",
}


def main():
    with tempfile.TemporaryDirectory() as root:
        targets = write_tree(root)
        run = subprocess.run([sys.executable, os.path.join(HERE, "include_check.py"), targets, root],
                             capture_output=True, text=True)
    got = {line for line in run.stdout.splitlines() if "fault(s)" not in line}
    ok = run.returncode == 1 and got == EXPECTED
    if not ok:
        print(f"status {run.returncode} (expected 1)")
        for line in sorted(EXPECTED - got):
            print(f"missing:    {line}")
        for line in sorted(got - EXPECTED):
            print(f"unexpected: {line}")
        print(run.stderr, end="")
        return 1
    print(f"the check reports exactly the {len(EXPECTED)} faults of the fixture")
    return 0


if __name__ == "__main__":
    sys.exit(main())
