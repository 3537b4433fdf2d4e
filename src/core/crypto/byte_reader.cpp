/*
 * Serves integers, byte blocks and skips from a buffer refilled from the device. Counts are
 * checked against remaining_ first, so a damaged length fails before memory is allocated for it.
 * need() makes bytes available without consuming them; its caller then advances begin_ and moves
 * the count from remaining_ to consumed_. The device's own position runs ahead of Position() by
 * the bytes still buffered.
 */
#include "crypto/byte_reader.h"

#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <cstring>

#include "text/damaged_data_error.h"

namespace ordal {

namespace {

constexpr qsizetype kBufferSize = qsizetype(64) * 1024;

[[noreturn]] void ThrowDamaged() {
  throw DamagedDataError(QStringLiteral("该文件不是合法文件，或文件损坏"));
}

// A null device has nothing to read, so any read of one byte or more throws.
qint64 AvailableOn(QIODevice* device) {
  if (device == nullptr) return 0;
  if (device->isSequential()) return device->bytesAvailable();
  return std::max<qint64>(0, device->size() - device->pos());
}

}  // namespace

ByteReader::ByteReader(QIODevice* device, qint64 limit)
    : device_(device), remaining_(AvailableOn(device)) {
  // A limit beyond the device's end would let a damaged length allocate what is not there.
  if (limit >= 0 && (device == nullptr || !device->isSequential()))
    remaining_ = std::min(remaining_, limit);
  else if (limit >= 0)
    remaining_ = limit;
}

qint64 ByteReader::Remaining() const { return remaining_; }

qint64 ByteReader::Position() const { return consumed_; }

const char* ByteReader::need(qint64 count) {
  if (count < 0 || count > remaining_) ThrowDamaged();
  const size_t want = size_t(count);
  if (end_ - begin_ >= want) return buffer_.data() + begin_;
  // The unread tail moves to the front of the buffer, which invalidates pointers returned earlier.
  const size_t have = end_ - begin_;
  if (buffer_.size() < want) {
    std::vector<char> bigger(std::max<size_t>(want, kBufferSize));
    if (have > 0) std::memcpy(bigger.data(), buffer_.data() + begin_, have);
    buffer_.swap(bigger);
  } else if (have > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, have);
  }
  begin_ = 0;
  end_ = have;
  // Never ask the device for more than the limit leaves.
  const size_t cap = size_t(std::min<qint64>(qint64(buffer_.size()), remaining_));
  // A device may return less than asked, so reading goes on until the request is met; 0 or an
  // error before that means the data is cut short.
  while (end_ < want) {
    const qint64 got = device_->read(buffer_.data() + end_, qint64(cap - end_));
    if (got <= 0) ThrowDamaged();
    end_ += size_t(got);
  }
  return buffer_.data();
}

int32_t ByteReader::readInt32Refilled() {
  const char* p = need(4);
  const int32_t value = qFromLittleEndian<qint32>(p);
  begin_ += 4;
  remaining_ -= 4;
  consumed_ += 4;
  return value;
}

const char* ByteReader::ReadView(qint64 count) {
  const char* p = need(count);
  begin_ += size_t(count);
  remaining_ -= count;
  consumed_ += count;
  return p;
}

QByteArray ByteReader::ReadBytes(qint64 count) {
  if (count < 0 || count > remaining_) ThrowDamaged();
  if (count <= kBufferSize) {
    const char* p = need(count);
    QByteArray out(p, qsizetype(count));
    begin_ += size_t(count);
    remaining_ -= count;
    consumed_ += count;
    return out;
  }
  // Large blocks go straight from the device into the result.
  QByteArray out(qsizetype(count), Qt::Uninitialized);
  // Buffered bytes come first in the stream: with 1000 buffered, a read of 100000 copies those and
  // takes 99000 from the device.
  const size_t buffered = std::min(end_ - begin_, size_t(count));
  std::memcpy(out.data(), buffer_.data() + begin_, buffered);
  begin_ += buffered;
  qint64 done = qint64(buffered);
  while (done < count) {
    const qint64 got = device_->read(out.data() + done, count - done);
    if (got <= 0) ThrowDamaged();
    done += got;
  }
  remaining_ -= count;
  consumed_ += count;
  return out;
}

void ByteReader::Skip(qint64 count) {
  if (count < 0 || count > remaining_) ThrowDamaged();
  const size_t buffered = std::min(end_ - begin_, size_t(count));
  begin_ += buffered;
  qint64 left = count - qint64(buffered);
  if (left > 0) {
    if (!device_->isSequential()) {
      // The device already stands behind the buffered bytes, so only the rest is sought: skipping
      // 100 with 30 buffered moves it by 70.
      if (!device_->seek(device_->pos() + left)) ThrowDamaged();
    } else {
      while (left > 0) {
        need(std::min<qint64>(left, kBufferSize));
        const size_t n = std::min(end_ - begin_, size_t(left));
        begin_ += n;
        left -= qint64(n);
      }
    }
  }
  remaining_ -= count;
  consumed_ += count;
}

}  // namespace ordal
