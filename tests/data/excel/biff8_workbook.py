"""Writes a small BIFF8 workbook (.xls) by hand: one compound file holding a Workbook stream
with a shared string table and its sheets, written record by record as the format has them.

usage: biff8_workbook.py OUT.xls JSON

JSON is one sheet {"name": ..., "rows": [[cell, ...], ...]} or a workbook
{"sheets": [{"name", "rows", "kind": "worksheet" | "chart"}, ...], options...}.
A cell is null (empty), a text (LABELSST), a number (NUMBER), or an object:
  {"rk": n}                      an RK cell (runs of them in a row make one MULRK)
  {"label": "text"}              a LABEL cell holding its own text
  {"bool": true}, {"error": 7}   a BOOLERR cell
  {"date": serial, "format": id} a NUMBER in a built-in format, or with "code": a format of
                                 the workbook's own; {"number": n, "code": ...} likewise (n
                                 may be a decimal text, for digits JSON would not carry)
  {"formula": value, "cached": "number" | "string" | "bool" | "error" | "empty" | "none",
   "format": id, "recalc": true, "shared": true}
                                 a FORMULA with its cached result ("none": a text result whose
                                 STRING record is missing; "shared": a SHRFMLA record between
                                 the FORMULA and its STRING)
Options: "date1904", "sst_record_limit" (bytes of SST data per record before a CONTINUE),
"rich" (each shared string carries formatting runs and phonetic data), "protected" (FILEPASS),
"version" (of the BOF records, 0x0600 for BIFF8), "stream" (the stream's name).
"""
import json
import struct
import sys

MAX_RECORD = 8224


def record(kind, data):
    return struct.pack('<HH', kind, len(data)) + data


def bof(dt, version=0x0600):
    return record(0x0809, struct.pack('<HHHHII', version, dt, 0x0DBB, 0x07CC, 0, 0x06))


def is_latin1(text):
    return all(ord(ch) < 256 for ch in text)


def chars(text, compressed):
    return text.encode('latin-1') if compressed else text.encode('utf-16-le')


def unicode_string(text, short=False):
    compressed = is_latin1(text)
    flags = 0 if compressed else 1
    head = struct.pack('<BB', len(text), flags) if short else struct.pack('<HB', len(text), flags)
    return head + chars(text, compressed)


class ContinuedRecord:
    """Data of one record that goes on in CONTINUE records past `limit` bytes each."""

    def __init__(self, kind, limit):
        self.kind, self.limit = kind, limit
        self.pieces = [bytearray()]

    def room(self):
        return self.limit - len(self.pieces[-1])

    def raw(self, data):
        data = bytes(data)
        while data:
            if self.room() == 0:
                self.pieces.append(bytearray())
            n = min(self.room(), len(data))
            self.pieces[-1] += data[:n]
            data = data[n:]

    def string(self, text, runs=0, phonetic=b''):
        # The header stays whole with at least one character, as Excel keeps it.
        compressed = is_latin1(text)
        flags = (0 if compressed else 1) | (0x08 if runs else 0) | (0x04 if phonetic else 0)
        head = struct.pack('<HB', len(text), flags)
        if runs:
            head += struct.pack('<H', runs)
        if phonetic:
            head += struct.pack('<I', len(phonetic))
        if self.room() < len(head) + 2:
            self.pieces.append(bytearray())
        self.pieces[-1] += head
        rest = text
        width = 1 if compressed else 2
        while rest:
            if self.room() < width:
                # The characters go on in a CONTINUE that tells their width anew: one byte
                # each when all that is left fits in Latin-1.
                self.pieces.append(bytearray())
                compressed = is_latin1(rest)
                width = 1 if compressed else 2
                self.pieces[-1] += struct.pack('<B', 0 if compressed else 1)
            n = min(len(rest), self.room() // width)
            self.pieces[-1] += chars(rest[:n], compressed)
            rest = rest[n:]
        self.raw(struct.pack('<HH', 0, 0) * runs)
        self.raw(phonetic)

    def bytes(self):
        out = record(self.kind, bytes(self.pieces[0]))
        for piece in self.pieces[1:]:
            out += record(0x003C, bytes(piece))
        return out


def rk_encode(value):
    """The RK form of a number when it has one, else None."""
    if isinstance(value, int) and -(1 << 29) <= value < (1 << 29):
        return ((value << 2) | 2) & 0xFFFFFFFF
    bits = struct.unpack('<Q', struct.pack('<d', float(value)))[0]
    if bits & 0xFFFFFFFF == 0:
        return bits >> 32
    scaled = round(value * 100)
    if abs(scaled / 100 - value) < 1e-12 and -(1 << 29) <= scaled < (1 << 29):
        return ((scaled << 2) | 3) & 0xFFFFFFFF
    return None


def workbook_stream(book):
    version = book.get('version', 0x0600)
    sheets = book['sheets']
    strings, index = [], {}
    formats = {}  # custom code -> id
    xfs = []      # format id of each cell format after the 16 default ones

    def xf_for(fmt=None, code=None):
        if code is not None:
            if code not in formats:
                formats[code] = 164 + len(formats)
            fmt = formats[code]
        if fmt is None:
            return 15
        if fmt not in xfs:
            xfs.append(fmt)
        return 16 + xfs.index(fmt)

    def sst_index(text):
        if text not in index:
            index[text] = len(strings)
            strings.append(text)
        return index[text]

    def sheet_records(rows):
        out = []
        for r, row in enumerate(rows):
            c = 0
            while c < len(row):
                v = row[c]
                if isinstance(v, dict) and 'rk' in v:
                    run = []
                    while c + len(run) < len(row) and isinstance(row[c + len(run)], dict) \
                            and 'rk' in row[c + len(run)]:
                        run.append(row[c + len(run)]['rk'])
                    if len(run) == 1:
                        out.append(record(0x027E, struct.pack('<HHHI', r, c, 15, rk_encode(run[0]))))
                    else:
                        body = struct.pack('<HH', r, c)
                        for x in run:
                            body += struct.pack('<HI', 15, rk_encode(x))
                        out.append(record(0x00BD, body + struct.pack('<H', c + len(run) - 1)))
                    c += len(run)
                    continue
                out.extend(cell_records(r, c, v))
                c += 1
        return out

    def cell_records(r, c, v):
        if v is None:
            return []
        if isinstance(v, bool):
            return [record(0x0205, struct.pack('<HHHBB', r, c, 15, int(v), 0))]
        if isinstance(v, str):
            return [record(0x00FD, struct.pack('<HHHI', r, c, 15, sst_index(v)))]
        if isinstance(v, (int, float)):
            return [record(0x0203, struct.pack('<HHHd', r, c, 15, float(v)))]
        if 'label' in v:
            return [record(0x0204, struct.pack('<HHH', r, c, 15) + unicode_string(v['label']))]
        if 'bool' in v:
            return [record(0x0205, struct.pack('<HHHBB', r, c, 15, int(v['bool']), 0))]
        if 'error' in v:
            return [record(0x0205, struct.pack('<HHHBB', r, c, 15, v['error'], 1))]
        if 'date' in v or 'number' in v:
            value = float(v.get('date', v.get('number')))
            xf = xf_for(v.get('format'), v.get('code'))
            return [record(0x0203, struct.pack('<HHHd', r, c, xf, float(value)))]
        if 'formula' in v:
            return formula_records(r, c, v)
        raise ValueError('unknown cell %r' % (v,))

    def formula_records(r, c, v):
        cached = v.get('cached', 'number')
        xf = xf_for(v.get('format'), v.get('code'))
        value = v['formula']
        if cached == 'number':
            result = struct.pack('<d', float(value))
        elif cached in ('string', 'none'):
            result = struct.pack('<BBBBBBH', 0, 0, 0, 0, 0, 0, 0xFFFF)
        elif cached == 'bool':
            result = struct.pack('<BBBBBBH', 1, 0, int(value), 0, 0, 0, 0xFFFF)
        elif cached == 'error':
            result = struct.pack('<BBBBBBH', 2, 0, value, 0, 0, 0, 0xFFFF)
        elif cached == 'empty':
            result = struct.pack('<BBBBBBH', 3, 0, 0, 0, 0, 0, 0xFFFF)
        else:
            raise ValueError(cached)
        grbit = 0x0003 if v.get('recalc') else 0
        # The parsed expression: a reference to A1 (tRefN is enough for a reader that never
        # evaluates it).
        rgce = struct.pack('<BHH', 0x24, 0, 0)
        out = [record(0x0006, struct.pack('<HHH', r, c, xf) + result +
                      struct.pack('<HI', grbit, 0) + struct.pack('<H', len(rgce)) + rgce)]
        if v.get('shared'):
            out.append(record(0x04BC, struct.pack('<HHBBBBH', r, r, c, c, 0, 1, len(rgce)) + rgce))
        if cached == 'string':
            text = str(value)
            if len(unicode_string(text)) + 4 > MAX_RECORD:
                rec = ContinuedRecord(0x0207, MAX_RECORD)
                rec.string(text)
                out.append(rec.bytes())
            else:
                out.append(record(0x0207, unicode_string(text)))
        return out

    bodies = []
    for s in sheets:
        if s.get('kind') == 'chart':
            bodies.append(bof(0x0020, version) + record(0x000A, b''))
            continue
        bodies.append(bof(0x0010, version) +
                      record(0x0200, struct.pack('<IIHHH', 0, len(s['rows']), 0,
                                                 max((len(r) for r in s['rows']), default=0), 0)) +
                      b''.join(sheet_records(s['rows'])) + record(0x000A, b''))

    font = record(0x0031, struct.pack('<HHHHHBBBB', 200, 0, 0x7FFF, 400, 0, 0, 0, 0, 0) +
                  unicode_string('Arial', short=True))
    fonts = font * 5
    format_records = b''.join(
        record(0x041E, struct.pack('<H', fid) + unicode_string(code)) for code, fid in formats.items())
    # Sixteen cell formats come first: the default cell format is the sixteenth.
    xf_records = b''.join(record(0x00E0, struct.pack('<HHHBBBBIIH', 0, 0, 0xFFF5 if i < 15 else 0x0001,
                                                     0x20, 0, 0, 0, 0, 0, 0x20C0)) for i in range(16))
    xf_records += b''.join(record(0x00E0, struct.pack('<HHHBBBBIIH', 0, fmt, 0x0001, 0x20, 0, 0, 0,
                                                      0, 0, 0x20C0)) for fmt in xfs)
    sst = ContinuedRecord(0x00FC, book.get('sst_record_limit', MAX_RECORD))
    sst.raw(struct.pack('<II', len(strings), len(strings)))
    for s in strings:
        if book.get('rich'):
            sst.string(s, runs=2, phonetic=b'\x01\x00' * 7)
        else:
            sst.string(s)

    def globals_part(offsets):
        out = bof(0x0005, version)
        if book.get('protected'):
            out += record(0x002F, struct.pack('<HHH', 0, 0x1234, 0x5678))
        out += record(0x0042, struct.pack('<H', 1200))
        out += record(0x0022, struct.pack('<H', 1 if book.get('date1904') else 0))
        out += fonts + format_records + xf_records
        for s, offset in zip(sheets, offsets):
            kind = 2 if s.get('kind') == 'chart' else 0
            out += record(0x0085, struct.pack('<IBB', offset, 0, kind) +
                          unicode_string(s.get('name', 'Sheet1'), short=True))
        return out + sst.bytes() + record(0x000A, b'')

    start = len(globals_part([0] * len(sheets)))
    offsets = []
    for body in bodies:
        offsets.append(start)
        start += len(body)
    return globals_part(offsets) + b''.join(bodies)


def compound_file(stream, name='Workbook'):
    sector = 512
    per_sector = sector // 4
    # Big enough for the regular sectors rather than the mini stream.
    stream = stream + b'\0' * max(0, 4096 - len(stream))
    stream_sectors = (len(stream) + sector - 1) // sector
    fat_sectors = 1
    while fat_sectors * per_sector < fat_sectors + 1 + stream_sectors:
        fat_sectors += 1
    assert fat_sectors <= 109
    # Layout: the FAT sectors, the directory sector, then the stream.
    directory_sector = fat_sectors
    first = fat_sectors + 1
    fat = [0xFFFFFFFD] * fat_sectors + [0xFFFFFFFE]
    fat += [first + 1 + i for i in range(stream_sectors - 1)] + [0xFFFFFFFE]
    fat += [0xFFFFFFFF] * (fat_sectors * per_sector - len(fat))
    difat = list(range(fat_sectors)) + [0xFFFFFFFF] * (109 - fat_sectors)
    header = (b'\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1' + b'\0' * 16 +
              struct.pack('<HHHHH', 0x003E, 0x0003, 0xFFFE, 9, 6) + b'\0' * 6 +
              struct.pack('<IIIIIIIII', 0, fat_sectors, directory_sector, 0, 4096, 0xFFFFFFFE, 0,
                          0xFFFFFFFE, 0) +
              struct.pack('<109I', *difat))

    def entry(entry_name, kind, child, start, size):
        raw = (entry_name + '\0').encode('utf-16-le') if entry_name else b''
        return (raw.ljust(64, b'\0') + struct.pack('<HBB', len(raw), kind, 1) +
                struct.pack('<III', 0xFFFFFFFF, 0xFFFFFFFF, child) + b'\0' * 16 +
                struct.pack('<I', 0) + b'\0' * 16 + struct.pack('<III', start, size, 0))

    empty = b'\0' * 64 + struct.pack('<HBB', 0, 0, 0) + struct.pack('<III', 0xFFFFFFFF,
                                                                    0xFFFFFFFF, 0xFFFFFFFF) + b'\0' * 48
    directory = (entry('Root Entry', 5, 1, 0xFFFFFFFE, 0) + entry(name, 2, 0xFFFFFFFF, first, len(stream)) +
                 empty + empty)
    body = stream.ljust(stream_sectors * sector, b'\0')
    return header + struct.pack('<%dI' % len(fat), *fat) + directory + body


if __name__ == '__main__':
    book = json.loads(sys.argv[2])
    if 'sheets' not in book:
        book = dict(book, sheets=[{'name': book.get('name', 'Sheet1'), 'rows': book['rows']}])
    with open(sys.argv[1], 'wb') as out:
        out.write(compound_file(workbook_stream(book), book.get('stream', 'Workbook')))
