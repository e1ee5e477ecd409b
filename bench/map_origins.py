#!/usr/bin/env python3
"""Where the bytes of an executable come from, read from its GNU ld map.

Usage: map_origins.py LINK.map [top]

Sums the size of every input section placed in each output section that takes
room in the file, by origin: the setup's own code, its class library, each
runtime library (each archive member of the C++ runtime separately) and the
import tables. Prints a table of origins by output section, and the `top`
largest archive members of the runtimes (10 by default).
"""
import collections
import re
import sys

# Output sections that take room in the file; .bss and the debugging
# sections take none (the release is stripped).
FILE_SECTIONS = [".text", ".data", ".rdata", ".eh_frame", ".pdata", ".xdata", ".idata", ".CRT", ".tls"]

def origin(path):
    """A readable name for the input file an input section came from."""
    if "ltrans" in path:
        # Optimized across the setup's sources at the link, which leaves no
        # line between its own code and its class library.
        return "setup and class library (LTO)"
    if "KelvaraSetup.dir" in path or "libsetup_core.a" in path:
        return "setup code"
    if "libsetup_framework.a" in path:
        return "class library"
    archive = re.search(r"lib([\w+]+)\.a\(([^)]*)\)", path)
    if archive:
        library, member = archive.groups()
        if re.search(r"s\d+\.o$|h\.o$|t\.o$", member) and library not in ("stdc++", "gcc", "gcc_eh", "mingw32", "mingwex"):
            return "imports"
        if library == "stdc++":
            return "C++ runtime: " + member
        if library == "gcc_eh":
            return "unwinder (libgcc_eh)"
        if library == "gcc":
            return "libgcc"
        return "C start-up and C library"
    if path.endswith((".o", ".obj")):
        return "C start-up and C library"
    return "other"


def read(map_path):
    """Sizes by origin and output section, from the map's memory map part."""
    sizes = collections.defaultdict(collections.Counter)
    current = None
    pending = False
    in_layout = False
    with open(map_path, encoding="utf-8", errors="replace") as lines:
        for raw in lines:
            line = raw.rstrip("\n")
            if line.startswith("Linker script and memory map"):
                in_layout = True
                continue
            if not in_layout:
                continue
            if line and not line.startswith(" "):
                current = line.split()[0]
                continue
            if current not in FILE_SECTIONS:
                continue
            fields = line.split()
            # An input section: " .name 0xADDRESS 0xSIZE file", or, for a long
            # name, the name alone with the rest on the next line.
            if len(fields) == 1 and fields[0].startswith("."):
                pending = True
                continue
            if pending and len(fields) >= 3 and fields[0].startswith("0x") and fields[1].startswith("0x"):
                size, path = int(fields[1], 16), " ".join(fields[2:])
            elif len(fields) >= 4 and fields[0].startswith(".") and fields[1].startswith("0x") and fields[2].startswith("0x"):
                size, path = int(fields[2], 16), " ".join(fields[3:])
            else:
                pending = False
                continue
            pending = False
            if size:
                sizes[origin(path)][current] += size
    return sizes


def main():
    map_path = sys.argv[1]
    top = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    sizes = read(map_path)
    used = [s for s in FILE_SECTIONS if any(c[s] for c in sizes.values())]
    grouped = collections.Counter()
    members = collections.Counter()
    for name, counter in sizes.items():
        total = sum(counter.values())
        if name.startswith("C++ runtime: "):
            grouped["C++ runtime (libstdc++)"] += total
            members[name[len("C++ runtime: "):]] += total
        else:
            grouped[name] += total
    print("  %-28s %9s  %s" % ("origin", "bytes", "  ".join("%9s" % s for s in used)))
    for name, total in grouped.most_common():
        if name == "C++ runtime (libstdc++)":
            per = collections.Counter()
            for n, c in sizes.items():
                if n.startswith("C++ runtime: "):
                    per.update(c)
        else:
            per = sizes[name]
        print("  %-28s %9d  %s" % (name, total, "  ".join("%9d" % per[s] for s in used)))
    print("  %-28s %9d" % ("all (before section padding)", sum(grouped.values())))
    if members:
        print("  largest members of the C++ runtime:")
        for member, total in members.most_common(top):
            print("    %-26s %9d" % (member, total))


if __name__ == "__main__":
    main()
