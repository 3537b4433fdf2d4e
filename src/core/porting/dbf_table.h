#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

class QIODevice;

namespace ordal {

// One field of a dBase III table: name, type letter (C, N, F ...), width and decimals.
struct DbfFieldDef {
  QByteArray name;
  char type = 'C';
  int width = 0;
  int decimals = 0;
};

// What a table file's header announces, once it has been checked against the file itself.
struct DbfHeader {
  uint8_t version = 0;
  uint8_t languageDriver = 0;
  int32_t recordCount = 0;
  int headerLength = 0;
  int recordLength = 0;
  std::vector<DbfFieldDef> fields;
};

// The header of the table in `file` (read from its start), or DamagedDataError when the
// header cannot be what the file holds: too short, fields wider than the record, more
// records than the file has room for. The component opens no file before this has passed.
DbfHeader CheckDbfHeader(QIODevice& file, const QString& fileName);

// The language driver byte written at offset 29: code page 936 (GBK).
constexpr uint8_t kDbfLanguageDriverGbk = 0x4D;

}  // namespace ordal
