#!/usr/bin/python3
"""Writes the largest sheet the .xls format holds, for benchmarks:
make_numbers_xls.py OUT.xls [ROWS=65536] [COLS=256]

One sheet "Numbers" of ROWS x COLS integer cells (row * COLS + column), one ROW and one
MULRK record per row, in a compound file written here (a spreadsheet library would keep
every cell as an object and need gigabytes). The output is deterministic.
"""
import struct
import sys

SECTOR = 512
END_OF_CHAIN, FAT_SECT, DIF_SECT, FREE_SECT, NO_STREAM = 0xFFFFFFFE, 0xFFFFFFFD, 0xFFFFFFFC, 0xFFFFFFFF, 0xFFFFFFFF


def record(rid, body):
    return struct.pack("<HH", rid, len(body)) + body


def bof(kind):
    return record(0x0809, struct.pack("<HHHHII", 0x0600, kind, 0x0DBB, 0x07CC, 0, 0x06))


def workbook_stream(rows, cols):
    name = b"Numbers"

    def globals_part(sheet_offset):
        return b"".join([
            bof(0x0005),
            record(0x0042, struct.pack("<H", 1200)),  # CODEPAGE: UTF-16
            record(0x0085, struct.pack("<IBBBB", sheet_offset, 0, 0, len(name), 0) + name),  # BOUNDSHEET
            record(0x000A, b""),  # EOF
        ])

    head = globals_part(0)
    head = globals_part(len(head))
    parts = [head, bof(0x0010), record(0x0200, struct.pack("<IIHHH", 0, rows, 0, cols, 0))]
    cell_format = "<HH" + "HI" * cols + "H"
    for r in range(rows):
        parts.append(record(0x0208, struct.pack("<HHHHHHI", r, 0, cols, 0x00FF, 0, 0, 0x000F0100)))
        values = []
        for c in range(cols):
            values += (0, ((r * cols + c) << 2) | 2)  # XF 0, integer RK
        parts.append(record(0x00BD, struct.pack(cell_format, r, 0, *values, cols - 1)))
    parts.append(record(0x000A, b""))
    return b"".join(parts)


def compound_file(stream):
    if len(stream) < 4096:
        stream += b"\0" * (4096 - len(stream))  # a regular stream, not in the mini stream
    n_data = -(-len(stream) // SECTOR)
    n_fat = n_difat = 0
    while True:
        total = n_data + 1 + n_fat + n_difat
        fat = -(-total // 128)
        difat = max(0, -(-(fat - 109) // 127))
        if (fat, difat) == (n_fat, n_difat):
            break
        n_fat, n_difat = fat, difat
    dir_sector = n_data
    fat_start = n_data + 1
    difat_start = fat_start + n_fat
    fat = [FREE_SECT] * (n_fat * 128)
    for i in range(n_data):
        fat[i] = i + 1 if i + 1 < n_data else END_OF_CHAIN
    fat[dir_sector] = END_OF_CHAIN
    for i in range(n_fat):
        fat[fat_start + i] = FAT_SECT
    for i in range(n_difat):
        fat[difat_start + i] = DIF_SECT
    fat_sectors = [fat_start + i for i in range(n_fat)]

    header = b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + b"\0" * 16
    header += struct.pack("<HHHHH6sIIIIIIIII", 0x003E, 3, 0xFFFE, 9, 6, b"\0" * 6, 0, n_fat, dir_sector, 0,
                          4096, END_OF_CHAIN, 0, difat_start if n_difat else END_OF_CHAIN, n_difat)
    first = fat_sectors[:109] + [FREE_SECT] * (109 - min(109, n_fat))
    header += struct.pack("<109I", *first)

    def entry(name, kind, child, start, size):
        raw = name.encode("utf-16-le") + b"\0\0" if name else b""
        return struct.pack("<64sHBBIII16sIQQIQ", raw, len(raw), kind, 1, NO_STREAM, NO_STREAM, child, b"\0" * 16, 0,
                           0, 0, start, size)

    directory = (entry("Root Entry", 5, 1, END_OF_CHAIN, 0) + entry("Workbook", 2, NO_STREAM, 0, len(stream)) +
                 entry("", 0, NO_STREAM, 0, 0) + entry("", 0, NO_STREAM, 0, 0))

    difat = []
    rest = fat_sectors[109:]
    for i in range(n_difat):
        chunk = rest[i * 127:(i + 1) * 127]
        chunk += [FREE_SECT] * (127 - len(chunk))
        chunk.append(difat_start + i + 1 if i + 1 < n_difat else END_OF_CHAIN)
        difat.append(struct.pack("<128I", *chunk))

    padding = b"\0" * (n_data * SECTOR - len(stream))
    return b"".join([header, stream, padding, directory, struct.pack("<%dI" % len(fat), *fat)] + difat)


def main():
    if len(sys.argv) not in (2, 3, 4):
        sys.exit(__doc__)
    rows = int(sys.argv[2]) if len(sys.argv) > 2 else 65536
    cols = int(sys.argv[3]) if len(sys.argv) > 3 else 256
    if not (1 <= rows <= 65536 and 1 <= cols <= 256):
        sys.exit("ROWS must be between 1 and 65536, COLS between 1 and 256")
    with open(sys.argv[1], "wb") as out:
        out.write(compound_file(workbook_stream(rows, cols)))


if __name__ == "__main__":
    main()
