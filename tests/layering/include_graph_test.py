#!/usr/bin/env python3
"""The layer check on small source trees: each case must report exactly its faults."""
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import include_graph  # noqa: E402

CASES = [
    # (name, {file: text}, expected problems)
    ("downward includes pass",
     {"xls/sheet/cell.h": '#include "xls/records/record.h"\n#include "base/bytes.h"\n',
      "app/core.cpp": '#include "app/core.h"\n#include "xls/access/file.h"\n#include "base/bytes.h"\n',
      "app/core.h": ""},
     []),
    ("an upward include is named with its line",
     {"xls/records/record.h": '// header\n#include "xls/sheet/cell.h"\n'},
     ["xls/records/record.h:2: xls/records may not include xls/sheet/cell.h (xls/sheet is not below it)"]),
    ("side layers do not see each other",
     {"vcard/writer.cpp": '#include "grid/sheet_grid.h"\n'},
     ["vcard/writer.cpp:1: vcard may not include grid/sheet_grid.h (grid is not below it)"]),
    ("a cycle is reported besides the upward edge",
     {"xls/sheet/cell.h": '#include "xls/book/workbook.h"\n',
      "xls/book/workbook.h": '#  include "xls/sheet/cell.h"\n'},
     ["xls/sheet/cell.h:1: xls/sheet may not include xls/book/workbook.h (xls/book is not below it)",
      "include cycle: xls/book -> xls/sheet -> xls/book"]),
    ("a folder outside the table is refused",
     {"xls/extra/thing.cpp": '#include "base/bytes.h"\n'},
     ["folder xls/extra has no place in the layer table of include_graph.py"]),
    ("a file beside the includer stays in its folder",
     {"xls/render/a.cpp": '#include "a.h"\n', "xls/render/a.h": ""},
     []),
]


def main():
    failures = 0
    for name, files, expected in CASES:
        with tempfile.TemporaryDirectory() as src:
            for rel, text in files.items():
                path = os.path.join(src, rel)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "w") as f:
                    f.write(text)
            _, problems = include_graph.check(src)
        if problems != expected:
            failures += 1
            print(f"FAIL {name}:\n  expected {expected}\n  got      {problems}")
    print(f"{len(CASES) - failures} of {len(CASES)} cases pass")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
