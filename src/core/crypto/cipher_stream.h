#pragma once

#include <QByteArray>

#include <cstdint>

#include "crypto/byte_reader.h"
#include "crypto/byte_writer.h"

namespace ordal {

class StringCipher;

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
