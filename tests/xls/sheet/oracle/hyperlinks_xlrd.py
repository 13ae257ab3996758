#!/usr/bin/python3
"""Second reference read of the first sheet's hyperlinks, by xlrd (Debian python3-xlrd).
Run once; its output is committed beside it:
  /usr/bin/python3 tests/xls/sheet/oracle/hyperlinks_xlrd.py ../shared/corpus/files > tests/xls/sheet/oracle/hyperlinks.xlrd.jsonl
One JSON object per line and workbook: {"file", "links": [[row1, col1, row2, col2,
type, url_or_path, desc, textmark], ...]} or {"file", "error"}.
"""
import json
import os
import sys

import xlrd


def main():
    folder = sys.argv[1]
    for name in sorted(os.listdir(folder)):
        out = {"file": name}
        try:
            book = xlrd.open_workbook(os.path.join(folder, name), formatting_info=True,
                                        logfile=open(os.devnull, "w"))
            sheet = book.sheet_by_index(0)
            out["sheet"] = sheet.name
            out["links"] = [[h.frowx, h.fcolx, h.lrowx, h.lcolx, h.type, h.url_or_path, h.desc, h.textmark]
                            for h in sheet.hyperlink_list]
        except Exception as e:  # the reader refuses the file
            out["error"] = type(e).__name__
        print(json.dumps(out, ensure_ascii=False))


if __name__ == "__main__":
    main()
