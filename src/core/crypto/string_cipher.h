#pragma once

#include <QByteArray>

#include "crypto/des.h"

namespace ordal {

// The string cipher of the data files and the registry: DES-ECB with zero padding under a key
// string cut or zero-extended to 8 bytes. Holding one object per key derives the subkeys once
// instead of once per string; the results are the same.
class StringCipher {
 public:
  explicit StringCipher(const QByteArray& key);

  // Throws OrdalError("Error: the last char is NULL char.") when the text ends in a zero byte.
  // The empty text gives the empty result.
  QByteArray Encipher(const QByteArray& plain) const;
  // Deciphers the complete 8-byte blocks (a trailing partial block is ignored) and removes
  // every trailing zero byte.
  QByteArray Decipher(const QByteArray& cipher) const;
  // The same on raw bytes, appending to `out` (no allocation per string in hot loops).
  void DecipherInto(const char* data, qsizetype size, QByteArray& out) const;
  // Enciphers `size` bytes, a whole number of blocks, where they are.
  void EncipherBlocksInPlace(char* data, qsizetype size) const {
    des_.EncryptBlocks(reinterpret_cast<uint8_t*>(data), size_t(size / 8));
  }
  // Deciphers `size` bytes, a whole number of blocks, where they are; nothing is removed.
  void DecipherBlocksInPlace(char* data, qsizetype size) const {
    des_.DecryptBlocks(reinterpret_cast<uint8_t*>(data), size_t(size / 8));
  }

  const QByteArray& Key() const { return key_; }

 private:
  QByteArray key_;
  Des des_;
};

QByteArray EncipherString(const QByteArray& plain, const QByteArray& key);
QByteArray DecipherString(const QByteArray& cipher, const QByteArray& key);

}  // namespace ordal
