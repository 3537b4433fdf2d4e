#pragma once

#include <QString>

#include <cstdint>
#include <vector>

#include "porting/biff8_records.h"

namespace ordal {

// Reads the data of one record, and of the CONTINUE records after it when asked to: a long
// string goes on in the next record, which then starts with a byte telling whether the rest
// of its characters take one byte or two. Every read is checked against the data.
class Biff8Reader {
 public:
  Biff8Reader(const Biff8Records& records, const Biff8Record& record, bool withContinues);

  // The stream position after the last record read.
  qsizetype Next() const { return next_; }
  bool AtEnd() const;

  uint8_t U8();
  uint16_t U16();
  uint32_t U32();
  double F64();
  void Skip(uint64_t count);
  // `count` characters, of one byte (Latin-1) or two (UTF-16) to begin with.
  QString Chars(uint32_t count, bool twoBytes);
  // A string with a 16-bit character count (XLUnicodeString) or an 8-bit one (the short
  // form); rich-text runs and phonetic data, when flagged, are passed over.
  QString UnicodeString(bool shortCount = false);

 private:
  struct Piece {
    const uint8_t* data;
    qsizetype size;
  };
  bool nextPiece();

  std::vector<Piece> pieces_;
  size_t piece_ = 0;
  qsizetype at_ = 0;
  qsizetype next_ = 0;
};

}  // namespace ordal
