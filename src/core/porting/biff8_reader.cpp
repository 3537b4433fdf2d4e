/*
 * Presents a record and its continuations as one run of bytes, kept as pointers into the stream
 * without copying. Numbers and skips cross from piece to piece unnoticed, while characters need
 * their own crossing because a width byte stands there. Running out of data throws Biff8Damage.
 */
#include "porting/biff8_reader.h"

#include <cstring>

#include "porting/biff8_damage.h"

namespace ordal {

namespace {
constexpr uint16_t kContinue = 0x003C;
}

Biff8Reader::Biff8Reader(const Biff8Records& records, const Biff8Record& record,
                         bool withContinues) {
  pieces_.push_back({records.Data(record), record.size});
  next_ = record.End();
  // Fewer than four bytes cannot hold a header, so the search ends quietly there instead of
  // letting At throw.
  while (withContinues && records.Size() - next_ >= 4) {
    const Biff8Record more = records.At(next_);
    if (more.type != kContinue) break;
    pieces_.push_back({records.Data(more), more.size});
    next_ = more.End();
  }
}

// Passes over empty records. After false the position is still at an end, so later reads fail too.
bool Biff8Reader::nextPiece() {
  while (piece_ + 1 < pieces_.size()) {
    ++piece_;
    at_ = 0;
    if (pieces_[piece_].size > 0) return true;
  }
  return false;
}

bool Biff8Reader::AtEnd() const {
  if (at_ < pieces_[piece_].size) return false;
  for (size_t i = piece_ + 1; i < pieces_.size(); ++i)
    if (pieces_[i].size > 0) return false;
  return true;
}

uint8_t Biff8Reader::U8() {
  if (at_ >= pieces_[piece_].size && !nextPiece()) throw Biff8Damage{};
  return pieces_[piece_].data[at_++];
}

uint16_t Biff8Reader::U16() {
  // Read in its own statement because C++ does not fix the order in which the operands of | are
  // evaluated.
  const uint16_t low = U8();
  return uint16_t(low | U8() << 8);
}

uint32_t Biff8Reader::U32() {
  const uint32_t low = U16();
  return low | uint32_t(U16()) << 16;
}

double Biff8Reader::F64() {
  uint64_t bits = U32();
  bits |= uint64_t(U32()) << 32;
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

void Biff8Reader::Skip(uint64_t count) {
  while (count > 0) {
    if (at_ >= pieces_[piece_].size && !nextPiece()) throw Biff8Damage{};
    const uint64_t n = std::min<uint64_t>(count, uint64_t(pieces_[piece_].size - at_));
    at_ += qsizetype(n);
    count -= n;
  }
}

QString Biff8Reader::Chars(uint32_t count, bool twoBytes) {
  QString text;
  text.reserve(qsizetype(std::min<uint32_t>(count, 65535)));
  // A string ending exactly at a record's end leaves the loop here, so no width byte is taken from
  // the next record.
  while (count > 0) {
    if (at_ >= pieces_[piece_].size) {
      // The characters go on in the next record, which tells their width anew.
      if (piece_ + 1 >= pieces_.size()) throw Biff8Damage{};
      ++piece_;
      at_ = 0;
      twoBytes = (U8() & 0x01) != 0;
      continue;
    }
    const Piece& p = pieces_[piece_];
    const qsizetype left = p.size - at_;
    // Whole characters only: with 5 bytes left and two-byte characters, 2 are taken and the odd
    // byte then gives n = 0.
    const uint32_t n = std::min<uint32_t>(count, uint32_t(twoBytes ? left / 2 : left));
    if (n == 0) throw Biff8Damage{};  // half a character before the record's end
    const uint8_t* d = p.data + at_;
    if (twoBytes) {
      for (uint32_t i = 0; i < n; ++i)
        text += QChar(char16_t(d[size_t(2) * i] | d[size_t(2) * i + 1] << 8));
      at_ += qsizetype(n) * 2;
    } else {
      for (uint32_t i = 0; i < n; ++i) text += QChar(char16_t(d[i]));
      at_ += n;
    }
    count -= n;
  }
  return text;
}

QString Biff8Reader::UnicodeString(bool shortCount) {
  const uint32_t count = shortCount ? U8() : U16();
  const uint8_t flags = U8();
  uint32_t runs = 0, phonetic = 0;
  if (flags & 0x08) runs = U16();
  if (flags & 0x04) phonetic = U32();
  QString text = Chars(count, (flags & 0x01) != 0);
  // Run and phonetic data lie after the characters; the sum is 64-bit because phonetic alone can
  // fill 32 bits.
  Skip(uint64_t(runs) * 4 + phonetic);
  return text;
}

}  // namespace ordal
