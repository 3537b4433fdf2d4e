"""Writes a small BIFF8 workbook (.xls) by hand: one compound file holding a Workbook stream
with a shared string table and one worksheet of texts and numbers.

usage: biff8_workbook.py OUT.xls JSON   (JSON: {"name": ..., "rows": [[value, ...], ...]};
null leaves a cell empty, numbers become NUMBER cells, texts LABELSST cells)
"""
import json
import struct
import sys


def record(kind, data):
    return struct.pack('<HH', kind, len(data)) + data


def bof(dt):
    return record(0x0809, struct.pack('<HHHHII', 0x0600, dt, 0x0DBB, 0x07CC, 0, 0x06))


def unicode_string(text, short=False):
    raw = text.encode('utf-16-le')
    count = len(raw) // 2
    head = struct.pack('<BB', count, 1) if short else struct.pack('<HB', count, 1)
    return head + raw


def workbook_stream(name, rows):
    strings, index = [], {}
    cells = []
    for r, row in enumerate(rows):
        for c, value in enumerate(row):
            if value is None:
                continue
            if isinstance(value, str):
                if value not in index:
                    index[value] = len(strings)
                    strings.append(value)
                cells.append(record(0x00FD, struct.pack('<HHHI', r, c, 15, index[value])))
            else:
                cells.append(record(0x0203, struct.pack('<HHHd', r, c, 15, float(value))))
    # Sixteen cell formats: the default cell format is the sixteenth.
    xf = b''.join(record(0x00E0, struct.pack('<HHHBBBBIIH', 0, 0, 0xFFF5 if i < 15 else 0x0001,
                                              0x20, 0, 0, 0, 0, 0, 0x20C0)) for i in range(16))
    font = record(0x0031, struct.pack('<HHHHHBBBB', 200, 0, 0x7FFF, 400, 0, 0, 0, 0, 0) +
                  unicode_string('Arial', short=True))
    fonts = font * 5
    sst = record(0x00FC, struct.pack('<II', len(strings), len(strings)) +
                 b''.join(unicode_string(s) for s in strings))
    sheet_name = unicode_string(name, short=True)
    width = max((len(r) for r in rows), default=0)

    def globals_part(sheet_offset):
        return (bof(0x0005) + record(0x0042, struct.pack('<H', 1200)) +
                record(0x0022, struct.pack('<H', 0)) + fonts + xf +
                record(0x0085, struct.pack('<IBB', sheet_offset, 0, 0) + sheet_name) + sst +
                record(0x000A, b''))

    offset = len(globals_part(0))
    sheet = (bof(0x0010) + record(0x0200, struct.pack('<IIHHH', 0, len(rows), 0, width, 0)) +
             b''.join(cells) + record(0x000A, b''))
    return globals_part(offset) + sheet


def compound_file(stream):
    sector = 512
    # Big enough for the regular sectors rather than the mini stream.
    stream = stream + b'\0' * max(0, 4096 - len(stream))
    stream_sectors = (len(stream) + sector - 1) // sector
    assert stream_sectors + 2 <= sector // 4
    fat = [0xFFFFFFFD, 0xFFFFFFFE]
    fat += [3 + i for i in range(stream_sectors - 1)] + [0xFFFFFFFE]
    fat += [0xFFFFFFFF] * (sector // 4 - len(fat))
    header = (b'\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1' + b'\0' * 16 +
              struct.pack('<HHHHH', 0x003E, 0x0003, 0xFFFE, 9, 6) + b'\0' * 6 +
              struct.pack('<IIIIIIIII', 0, 1, 1, 0, 4096, 0xFFFFFFFE, 0, 0xFFFFFFFE, 0) +
              struct.pack('<I', 0) + struct.pack('<I', 0xFFFFFFFF) * 108)

    def entry(name, kind, child, start, size):
        raw = (name + '\0').encode('utf-16-le') if name else b''
        return (raw.ljust(64, b'\0') + struct.pack('<HBB', len(raw), kind, 1) +
                struct.pack('<III', 0xFFFFFFFF, 0xFFFFFFFF, child) + b'\0' * 16 +
                struct.pack('<I', 0) + b'\0' * 16 + struct.pack('<III', start, size, 0))

    empty = b'\0' * 64 + struct.pack('<HBB', 0, 0, 0) + struct.pack('<III', 0xFFFFFFFF,
                                                                    0xFFFFFFFF, 0xFFFFFFFF) + b'\0' * 48
    directory = (entry('Root Entry', 5, 1, 0xFFFFFFFE, 0) + entry('Workbook', 2, 0xFFFFFFFF, 2, len(stream)) +
                 empty + empty)
    body = stream.ljust(stream_sectors * sector, b'\0')
    return header + struct.pack('<%dI' % (sector // 4), *fat) + directory + body


if __name__ == '__main__':
    sheet = json.loads(sys.argv[2])
    with open(sys.argv[1], 'wb') as out:
        out.write(compound_file(workbook_stream(sheet.get("name", "Sheet1"), sheet["rows"])))
