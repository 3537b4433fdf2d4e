/*
 * Reads and writes length-prefixed strings, enciphered or plain, on top of ByteReader and
 * ByteWriter. The overloads taking a key build a StringCipher for each call, and those taking a
 * cipher reuse the caller's. An empty key ends in the plain branch of the key overloads, which
 * builds no cipher, so the two forms cannot call each other endlessly.
 */
#include "crypto/cipher_stream.h"

#include "crypto/string_cipher.h"

namespace ordal {

void WriteInt32(ByteWriter& out, int32_t value) { out.WriteInt32(value); }

int32_t ReadInt32(ByteReader& in) { return in.ReadInt32(); }

void WriteCipherString(ByteWriter& out, const QByteArray& text, const QByteArray& key) {
  if (key.isEmpty()) {
    out.WriteInt32(int32_t(text.size()));
    out.WriteBytes(text);
    return;
  }
  WriteCipherString(out, text, StringCipher(key));
}

QByteArray ReadCipherString(ByteReader& in, const QByteArray& key) {
  if (key.isEmpty()) {
    const int32_t length = in.ReadInt32();
    return length > 0 ? in.ReadBytes(length) : QByteArray();
  }
  return ReadCipherString(in, StringCipher(key));
}

void WriteCipherString(ByteWriter& out, const QByteArray& text, const StringCipher& cipher) {
  if (cipher.Key().isEmpty()) {
    WriteCipherString(out, text, QByteArray());
    return;
  }
  const QByteArray bytes = cipher.Encipher(text);
  // The prefix counts the enciphered bytes, which is what lets SkipCipherString() work without a
  // key.
  out.WriteInt32(int32_t(bytes.size()));
  out.WriteBytes(bytes);
}

QByteArray ReadCipherString(ByteReader& in, const StringCipher& cipher) {
  if (cipher.Key().isEmpty()) return ReadCipherString(in, QByteArray());
  const int32_t length = in.ReadInt32();
  if (length <= 0) return QByteArray();
  QByteArray out;
  // The view lies in the reader's buffer, so it is deciphered before anything else is read.
  cipher.DecipherInto(in.ReadView(length), length, out);
  return out;
}

void SkipCipherString(ByteReader& in) {
  const int32_t length = in.ReadInt32();
  if (length > 0) in.Skip(length);
}

}  // namespace ordal
