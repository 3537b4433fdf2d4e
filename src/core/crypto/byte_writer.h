#pragma once

#include <QByteArray>

#include <cstdint>

class QIODevice;

namespace ordal {

// Buffered writing; Flush() hands what is buffered to the device and throws OrdalError with
// the device's error text when it refuses. The destructor flushes too but cannot report a
// failure: writers call Flush() before they close the device.
class ByteWriter {
 public:
  explicit ByteWriter(QIODevice* device);
  ~ByteWriter();
  void WriteInt32(int32_t value);
  void WriteBytes(const char* data, qsizetype size);
  void WriteBytes(const QByteArray& data) { WriteBytes(data.constData(), data.size()); }
  void Flush();

 private:
  QIODevice* device_;
  QByteArray buffer_;
};

}  // namespace ordal
