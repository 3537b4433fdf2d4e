#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>

class QIODevice;

namespace ordal {

// MD5 exactly as RFC 1321.
class Md5 {
 public:
  using Digest = std::array<uint8_t, 16>;

  Md5();
  void Update(const void* data, size_t size);
  void Update(const QByteArray& data) { Update(data.constData(), size_t(data.size())); }
  Digest Final();  // the object is spent afterwards

  static Digest Of(const QByteArray& data);
  static QByteArray ToBytes(const Digest& d);

 private:
  void block(const uint8_t* p);
  uint32_t a_, b_, c_, d_;
  uint64_t length_ = 0;
  uint8_t buffer_[64];
  size_t buffered_ = 0;
};

// The digest of a file's content, read in blocks of 4096 bytes, opened read-only. Throws
// OrdalError with the platform's text when the file cannot be opened or read.
Md5::Digest TMD5(const QString& fileName);
// The digest of the first `length` bytes of an open device, read from its start; the device's
// position is restored afterwards. Throws DamagedDataError when the device is shorter.
Md5::Digest Md5OfPrefix(QIODevice& device, qint64 length);

}  // namespace ordal
