#!/usr/bin/python3
"""What an independent reader makes of a written file, as text a person can review:
the standard data files deciphered with OpenSSL (DES, ECB) and their MD5 checked with hashlib,
DBF tables through dbfread, workbooks through openpyxl, PDF through pdftotext, texts through
Python's GBK codec. Exit 77 when the reader a file needs is missing.

    review.py FILE"""
import hashlib
import os
import shutil
import struct
import subprocess
import sys

STANDARD_KEY = b'Lomu7Rix'
MISSING = 77


def missing(what):
    print('missing: ' + what, file=sys.stderr)
    sys.exit(MISSING)


def text(raw):
    return raw.decode('gbk')


def decipher(key, blobs):
    """All blobs under one key in one OpenSSL run: ECB enciphers every block alone."""
    if shutil.which('openssl') is None:
        missing('openssl')
    joined = b''.join(blobs)
    if not joined:
        return [b'' for _ in blobs]
    hexkey = key[:8].ljust(8, b'\0').hex()
    run = subprocess.run(['openssl', 'enc', '-d', '-des-ecb', '-nopad', '-K', hexkey,
                          '-provider', 'legacy', '-provider', 'default'],
                         input=joined, capture_output=True, check=True)
    plain, out, at = run.stdout, [], 0
    for blob in blobs:
        part = plain[at:at + len(blob)]
        at += len(blob)
        value = part.rstrip(b'\0')
        assert set(part[len(value):]) <= {0}
        out.append(value)
    return out


def standard(data):
    lines, at = [], 0

    def int32():
        nonlocal at
        (v,) = struct.unpack_from('<i', data, at)
        at += 4
        return v

    def cipher_string():
        nonlocal at
        n = int32()
        assert n >= 0 and n % 8 == 0, 'cipher string of %d bytes at %d' % (n, at - 4)
        blob = data[at:at + n]
        at += n
        return blob

    signature = data[:4]
    at = 4
    kind, version = int32(), int32()
    lines.append('signature %s, kind %d, version %d' % (signature.hex(), kind, version))
    number, key = decipher(STANDARD_KEY, [cipher_string(), cipher_string()])
    lines.append('agreement number: ' + text(number))
    lines.append('key field: ' + text(key) + (' (the standard key)' if key == STANDARD_KEY else ''))
    tables = int32()
    counts = [int32() for _ in range(tables)]
    lines.append('tables: %d, records %s' % (tables, counts))
    (layout,) = decipher(STANDARD_KEY, [cipher_string()])
    layout = text(layout)
    assert layout.endswith('\r\n'), 'every line of the layout text ends with CRLF'
    sections, section = [], []
    for line in layout[:-2].split('\r\n'):
        if line == '?':
            sections.append(section)
            section = []
        else:
            section.append(line)
    assert not section and len(sections) == tables + 1, 'a "?" after each table and the header'
    fields, header = sections[:tables], sections[tables]
    lines.append('header values:')
    lines += ['  ' + h for h in header]
    blobs, shape = [], []
    for t in range(tables):
        for r in range(counts[t]):
            shape.append((t, r))
            blobs += [cipher_string() for _ in fields[t]]
    values = decipher(key, blobs)
    i = 0
    for t, r in shape:
        cells = ['%s=%s' % (f, text(values[i + k])) for k, f in enumerate(fields[t])]
        i += len(fields[t])
        lines.append('table %d record %d: %s' % (t + 1, r + 1, ' | '.join(cells)))
    trailer = data[at:]
    lines.append('256 zero bytes: %s' % (trailer[:256] == bytes(256)))
    lines.append('check value is the MD5 of the bytes before it: %s' %
                 (len(trailer) == 272 and trailer[256:] == hashlib.md5(data[:-16]).digest()))
    return lines


def dbf(path):
    try:
        import dbfread
    except ImportError:
        missing('dbfread')
    table = dbfread.DBF(path, encoding='gbk', char_decode_errors='strict', raw=True)
    lines = ['dBase version %d, last update %s' % (table.header.dbversion, table.date)]
    lines += ['field %s %s %d %d' % (f.name, f.type, f.length, f.decimal_count)
              for f in table.fields]
    for n, record in enumerate(list(table.records) + list(table.deleted)):
        cells = ['%s=%r' % (k, text(v)) for k, v in record.items()]
        lines.append('record %d: %s' % (n + 1, ' | '.join(cells)))
    lines.append('deleted: %d' % len(table.deleted))
    return lines


def workbook(path):
    try:
        import openpyxl
    except ImportError:
        missing('openpyxl')
    book = openpyxl.load_workbook(path)
    lines = []
    for sheet in book.worksheets:
        lines.append('sheet %s' % sheet.title)
        for row in sheet.iter_rows():
            for cell in row:
                if cell.value is None:
                    continue
                lines.append('  %s %s %r [%s]' % (cell.coordinate, cell.data_type, cell.value,
                                                   cell.number_format))
    return lines


def pdf(path):
    if shutil.which('pdftotext') is None:
        missing('pdftotext')
    run = subprocess.run(['pdftotext', '-layout', '-enc', 'UTF-8', path, '-'],
                         capture_output=True, check=True)
    return [line.rstrip() for line in run.stdout.decode('utf-8').split('\n')]


def plain(data):
    lines = []
    for n, line in enumerate(data.split(b'\n')):
        if n == len(data.split(b'\n')) - 1 and line == b'':
            break
        end = 'LF'
        if line.endswith(b'\r'):
            line, end = line[:-1], 'CRLF'
        if n == len(data.split(b'\n')) - 1:
            end = 'no line end'
        lines.append('%d: %r %s' % (n + 1, text(line), end))
    return lines


def main():
    path = sys.argv[1]
    ext = os.path.splitext(path)[1].lower()
    if ext in ('.agf', '.agk', '.agh', '.btk', '.bth'):
        lines = standard(open(path, 'rb').read())
    elif ext == '.dbf':
        lines = dbf(path)
    elif ext == '.xlsx':
        lines = workbook(path)
    elif ext == '.pdf':
        lines = pdf(path)
    else:
        lines = plain(open(path, 'rb').read())
    sys.stdout.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
