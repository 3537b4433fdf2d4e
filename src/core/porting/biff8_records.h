#pragma once

#include <QByteArrayView>

#include <cstdint>

namespace ordal {

// One record of a BIFF8 stream: its type, and where its data lie in the stream.
struct Biff8Record {
  uint16_t type = 0;
  uint16_t size = 0;
  qsizetype offset = 0;  // of the data, after the four header bytes
  qsizetype End() const { return offset + size; }
};

// The records of a workbook stream, each checked to lie within it.
class Biff8Records {
 public:
  explicit Biff8Records(QByteArrayView stream) : stream_(stream) {}
  qsizetype Size() const { return stream_.size(); }
  // The record whose header starts at `position`.
  Biff8Record At(qsizetype position) const;
  const uint8_t* Data(const Biff8Record& record) const {
    return reinterpret_cast<const uint8_t*>(stream_.data()) + record.offset;
  }

 private:
  QByteArrayView stream_;
};

}  // namespace ordal
