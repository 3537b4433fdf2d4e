#pragma once

#include <QByteArray>

#include <cstdint>
#include <vector>

class QIODevice;

namespace ordal {

class StringCipher;

// Buffered reading of the files' integers and cipher strings from a device. Never reads past
// `limit` bytes from the position it starts at (-1: up to the device's size), and never
// allocates more than what is left: a short or impossible read throws DamagedDataError.
class ByteReader {
 public:
  explicit ByteReader(QIODevice* device, qint64 limit = -1);

  int32_t ReadInt32();
  QByteArray ReadBytes(qint64 count);
  // The next `count` bytes in the reader's own buffer, valid until the next call.
  const char* ReadView(qint64 count);
  void Skip(qint64 count);
  qint64 Remaining() const;  // bytes left before the limit
  qint64 Position() const;   // bytes consumed since the start
  bool AtEnd() const { return Remaining() == 0; }

 private:
  const char* need(qint64 count);  // makes `count` bytes available in the buffer
  QIODevice* device_;
  qint64 remaining_;  // unread bytes before the limit, buffer included
  qint64 consumed_ = 0;
  std::vector<char> buffer_;
  size_t begin_ = 0, end_ = 0;
};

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

// 32-bit signed, least significant byte first.
void WriteInt32(ByteWriter& out, int32_t value);
int32_t ReadInt32(ByteReader& in);

// A 32-bit byte length followed by the text enciphered under the key (stored as it is when
// the key is empty). A length of 0 or less reads as the empty text.
void WriteCipherString(ByteWriter& out, const QByteArray& text, const QByteArray& key);
QByteArray ReadCipherString(ByteReader& in, const QByteArray& key);
// The same with a prepared cipher (subkeys derived once).
void WriteCipherString(ByteWriter& out, const QByteArray& text, const StringCipher& cipher);
QByteArray ReadCipherString(ByteReader& in, const StringCipher& cipher);
// Skips one cipher string without deciphering it.
void SkipCipherString(ByteReader& in);

}  // namespace ordal
