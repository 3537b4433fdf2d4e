/*
 * Turns a description of fields and records into the bytes of a complete DBF file: a 32-byte
 * header, one 32-byte descriptor per field, then fixed-width records laid out in field order.
 */
#pragma once

// An independent dBase III writer for the tests, byte by byte: the tables the readers are
// checked against are not made by the system's own DBF component.

#include <QByteArray>
#include <QtEndian>

#include <vector>

namespace ordal::testing {

struct DbfFieldBytes {
  QByteArray name;
  char type;
  int width;
  int decimals;
};

struct DbfTableBytes {
  std::vector<DbfFieldBytes> fields;
  std::vector<std::vector<QByteArray>> records;  // GBK values; numbers right-aligned
  // May be shorter than `records`, even empty; records past its end count as not deleted.
  std::vector<bool> deleted;
};

inline QByteArray DbfBytes(const DbfTableBytes& t) {
  // Low byte first, whatever the byte order of the machine.
  auto put16 = [](QByteArray& out, int offset, int v) {
    out[offset] = char(v & 0xFF);
    out[offset + 1] = char((v >> 8) & 0xFF);
  };
  // Starts at 1 for the deletion mark before the fields; widths 20, 2, 21, 12 and 1 give 57.
  int recordLength = 1;
  for (const DbfFieldBytes& f : t.fields) recordLength += f.width;
  const int headerLength = 32 + 32 * int(t.fields.size()) + 1;
  QByteArray out(32, '\0');
  out[0] = 3;
  out[1] = 26;
  out[2] = 12;
  out[3] = 31;
  qToLittleEndian<quint32>(quint32(t.records.size()), out.data() + 4);
  put16(out, 8, headerLength);
  put16(out, 10, recordLength);
  out[29] = 0x4D;
  for (const DbfFieldBytes& f : t.fields) {
    QByteArray d(32, '\0');
    for (int i = 0; i < f.name.size(); ++i) d[i] = f.name[i];
    d[11] = f.type;
    d[16] = char(f.width);
    d[17] = char(f.decimals);
    out += d;
  }
  out += '\r';
  for (size_t r = 0; r < t.records.size(); ++r) {
    out += (r < t.deleted.size() && t.deleted[r]) ? '*' : ' ';
    for (size_t i = 0; i < t.fields.size(); ++i) {
      const DbfFieldBytes& f = t.fields[i];
      const QByteArray v = i < t.records[r].size() ? t.records[r][i] : QByteArray();
      // A missing value becomes blanks and an overlong one is cut to the width, so the records
      // keep their stated length.
      out += (f.type == 'N' || f.type == 'F') ? v.rightJustified(f.width, ' ', true)
                                              : v.leftJustified(f.width, ' ', true);
    }
  }
  out += '\x1A';
  return out;
}

}  // namespace ordal::testing
