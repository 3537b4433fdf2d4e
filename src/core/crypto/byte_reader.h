#pragma once

#include <QByteArray>
#include <QtEndian>

#include <cstdint>
#include <vector>

class QIODevice;

namespace ordal {

// Buffered reading of the files' integers and cipher strings from a device. Never reads past
// `limit` bytes from the position it starts at (-1: up to the device's size), and never
// allocates more than what is left: a short or impossible read throws DamagedDataError.
class ByteReader {
 public:
  explicit ByteReader(QIODevice* device, qint64 limit = -1);

  int32_t ReadInt32() {
    // Most integers are in the buffer already: those take no call.
    if (end_ - begin_ < 4 || remaining_ < 4) return readInt32Refilled();
    const int32_t value = qFromLittleEndian<qint32>(buffer_.data() + begin_);
    begin_ += 4;
    remaining_ -= 4;
    consumed_ += 4;
    return value;
  }
  QByteArray ReadBytes(qint64 count);
  // The next `count` bytes in the reader's own buffer, valid until the next call.
  const char* ReadView(qint64 count);
  void Skip(qint64 count);
  qint64 Remaining() const;  // bytes left before the limit
  qint64 Position() const;   // bytes consumed since the start
  bool AtEnd() const { return Remaining() == 0; }

 private:
  const char* need(qint64 count);  // makes `count` bytes available in the buffer
  int32_t readInt32Refilled();
  QIODevice* device_;
  qint64 remaining_;  // unread bytes before the limit, buffer included
  qint64 consumed_ = 0;
  std::vector<char> buffer_;
  size_t begin_ = 0, end_ = 0;
};

}  // namespace ordal
