#include "crypto/byte_writer.h"

#include <QFileDevice>
#include <QIODevice>
#include <QtEndian>

#include "crypto/background_md5.h"
#include "text/ordal_error.h"

namespace ordal {

namespace {
constexpr qsizetype kBufferSize = qsizetype(64) * 1024;
}  // namespace

ByteWriter::ByteWriter(QIODevice* device, BackgroundMd5* digest)
    : device_(device), digest_(digest) {
  buffer_.reserve(kBufferSize);
}

ByteWriter::~ByteWriter() {
  // Callers learn of a failure from their own Flush(); a destructor must not throw.
  try {
    Flush();
  } catch (const OrdalError&) {
  }
}

void ByteWriter::WriteInt32(int32_t value) {
  char bytes[4];
  qToLittleEndian<qint32>(value, bytes);
  WriteBytes(bytes, 4);
}

void ByteWriter::WriteBytes(const char* data, qsizetype size) {
  if (size <= 0) return;
  buffer_.append(data, size);
  if (buffer_.size() >= kBufferSize) Flush();
}

void ByteWriter::Flush() {
  if (buffer_.isEmpty()) return;
  const qint64 written = device_->write(buffer_);
  const bool ok = written == buffer_.size();
  if (ok && digest_) {
    // The digest keeps the bytes it shares; the next ones go to a buffer of their own.
    digest_->Add(buffer_);
    buffer_ = QByteArray();
    buffer_.reserve(kBufferSize);
  } else {
    buffer_.clear();
  }
  if (!ok) throw OrdalError(device_->errorString());
  if (auto* file = qobject_cast<QFileDevice*>(device_); file != nullptr && !file->flush())
    throw OrdalError(file->errorString());
}

}  // namespace ordal
