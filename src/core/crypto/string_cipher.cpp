/*
 * Turns byte strings into zero-padded DES blocks and back. Encipher pads a copy and encrypts it;
 * Decipher goes through DecipherInto, which decrypts and strips the padding.
 */
#include "crypto/string_cipher.h"

#include <cstring>

#include "text/ordal_error.h"

namespace ordal {
namespace {

Des MakeDes(const QByteArray& key) {
  // The zero fill extends a short key.
  uint8_t bytes[8] = {};
  std::memcpy(bytes, key.constData(), size_t(std::min<qsizetype>(key.size(), 8)));
  return Des(bytes);
}

}  // namespace

StringCipher::StringCipher(const QByteArray& key) : key_(key), des_(MakeDes(key)) {}

QByteArray StringCipher::Encipher(const QByteArray& plain) const {
  if (plain.isEmpty()) return QByteArray();
  // Deciphering strips trailing zeros, so such a text could not be recovered.
  if (plain.back() == '\0') throw OrdalError(QStringLiteral("Error: the last char is NULL char."));
  // Rounds up to whole blocks: 13 gives 16, and 16 stays 16.
  const qsizetype padded = (plain.size() + 7) & ~qsizetype(7);
  QByteArray out(padded, '\0');
  std::memcpy(out.data(), plain.constData(), size_t(plain.size()));
  auto* p = reinterpret_cast<uint8_t*>(out.data());
  des_.EncryptBlocks(p, size_t(padded / 8));
  return out;
}

QByteArray StringCipher::Decipher(const QByteArray& cipher) const {
  QByteArray out;
  DecipherInto(cipher.constData(), cipher.size(), out);
  return out;
}

// `data` must not point into `out`, whose resize may move its bytes. Stripping stops at `start`,
// so zeros already in `out` survive.
void StringCipher::DecipherInto(const char* data, qsizetype size, QByteArray& out) const {
  const qsizetype whole = size & ~qsizetype(7);
  if (whole <= 0) return;
  const qsizetype start = out.size();
  out.resize(start + whole);
  auto* p = reinterpret_cast<uint8_t*>(out.data() + start);
  std::memcpy(p, data, size_t(whole));
  des_.DecryptBlocks(p, size_t(whole / 8));
  qsizetype end = start + whole;
  while (end > start && out.at(end - 1) == '\0') --end;
  out.truncate(end);
}

// Derives the subkeys on every call; keep a StringCipher for repeated use.
QByteArray EncipherString(const QByteArray& plain, const QByteArray& key) {
  return StringCipher(key).Encipher(plain);
}

QByteArray DecipherString(const QByteArray& cipher, const QByteArray& key) {
  return StringCipher(key).Decipher(cipher);
}

}  // namespace ordal
