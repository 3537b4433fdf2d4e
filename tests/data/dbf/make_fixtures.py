#!/usr/bin/python3
"""Writes the DBF fixtures byte by byte: a dBase III writer of its own, no DBF library."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
ERRORS = os.path.join(HERE, '..', '..', 'errors', 'dbf')


def table(fields, records, deleted=(), count=None, header_length=None, record_length=None):
    """fields: (name, type, width, decimals); records: lists of str (GBK-encoded here)."""
    hlen = 32 + 32 * len(fields) + 1
    rlen = 1 + sum(f[2] for f in fields)
    out = bytearray()
    out += struct.pack('<BBBBIHH', 3, 26, 12, 31,
                       len(records) if count is None else count,
                       hlen if header_length is None else header_length,
                       rlen if record_length is None else record_length)
    out += bytes(17) + bytes([0x4D]) + bytes(2)
    for name, kind, width, decimals in fields:
        out += name.encode('ascii').ljust(11, b'\0') + kind.encode('ascii')
        out += bytes(4) + bytes([width, decimals]) + bytes(14)
    out += b'\r'
    for i, record in enumerate(records):
        out += b'*' if i in deleted else b' '
        for (name, kind, width, decimals), value in zip(fields, record):
            raw = value.encode('gbk')
            raw = raw.rjust(width) if kind in 'NF' else raw.ljust(width)
            assert len(raw) == width, (name, value)
            out += raw
    out += b'\x1a'
    return bytes(out)


def save(path, data):
    with open(path, 'wb') as f:
        f.write(data)


LAYOUT = [('CO_NO', 'C', 8, 0), ('CO_ACNO', 'C', 25, 0), ('CO_FMAUNT', 'F', 13, 2),
          ('CO_CKST', 'C', 1, 0)]

# An old-version data table with its fields in another order and one field more.
OLD = [('CO_ACNO', 'C', 25, 0), ('CO_NO', 'C', 8, 0), ('CO_FMAUNT', 'N', 13, 2),
       ('REMARK', 'C', 10, 0)]
save(os.path.join(HERE, 'old_payroll.dbf'), table(OLD, [
    ['1234567801', '张三', '1234.56', '一'],
    ['123456789012345678', '李四', '0.005', ''],
    ['1234567807', '王五', '12345678.91', ''],
    ['999', '赵六', '5.00', 'deleted'],
    ['6225-8801 2345/6789', 'Tom', '-3.25', ''],
], deleted={3}))

save(os.path.join(HERE, 'return', 'STK1.dbf'), table(LAYOUT, [
    ['张三', '6225880100000001', '100.50', ''],
    ['李四', '6225880100000002', '200', ''],
]))
save(os.path.join(HERE, 'return', 'STK2.dbf'), table(LAYOUT, [
    ['王五', '6225880100000003', '300.25', 'B'],
    ['赵六', '6225880100000004', '50', 'Q'],
    ['钱七', '6225880100000005', '1.10', 'A'],
]))

good = table(LAYOUT, [['张三', '6225880100000001', '100.50', ''],
                      ['李四', '6225880100000002', '200', '']])
save(os.path.join(ERRORS, 'empty.dbf'), b'')
save(os.path.join(ERRORS, 'truncated_header.dbf'), good[:20])
save(os.path.join(ERRORS, 'truncated_descriptors.dbf'), good[:100])
save(os.path.join(ERRORS, 'truncated_record.dbf'), good[:161 + 48 + 20])
save(os.path.join(ERRORS, 'records_beyond_file.dbf'),
     table(LAYOUT, [['张三', '1', '1', '']], count=100000))
save(os.path.join(ERRORS, 'huge_record_count.dbf'),
     table(LAYOUT, [['张三', '1', '1', '']], count=0xFFFFFFFF))
save(os.path.join(ERRORS, 'header_beyond_file.dbf'),
     table(LAYOUT, [['张三', '1', '1', '']], header_length=40000))
save(os.path.join(ERRORS, 'fields_beyond_record.dbf'),
     table(LAYOUT, [['张三', '1', '1', '']], record_length=20))
save(os.path.join(ERRORS, 'zero_record_length.dbf'),
     table(LAYOUT, [], record_length=0))
save(os.path.join(ERRORS, 'no_terminator_room.dbf'),
     table(LAYOUT, [], header_length=32))
