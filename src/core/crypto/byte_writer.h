#pragma once

#include <QByteArray>

#include <cstdint>

class QIODevice;

namespace ordal {

class BackgroundMd5;

// Buffered writing; Flush() hands what is buffered to the device and throws OrdalError with
// the device's error text when it refuses. The destructor flushes too but cannot report a
// failure: writers call Flush() before they close the device. With a digest, every byte the
// device took is added to it, in order.
class ByteWriter {
 public:
  explicit ByteWriter(QIODevice* device, BackgroundMd5* digest = nullptr);
  ~ByteWriter();
  void WriteInt32(int32_t value);
  void WriteBytes(const char* data, qsizetype size);
  void WriteBytes(const QByteArray& data) { WriteBytes(data.constData(), data.size()); }
  void Flush();

 private:
  QIODevice* device_;
  BackgroundMd5* digest_;
  QByteArray buffer_;
};

}  // namespace ordal
