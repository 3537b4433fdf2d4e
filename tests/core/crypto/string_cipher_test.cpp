/*
 * Checks the string cipher against an independent form built on OpenSSL's DES. Text is padded with
 * zero bytes to whole blocks and enciphered block by block; deciphering drops the trailing zero
 * bytes again. That is why a text ending in a zero byte is refused, while one inside it survives.
 * The free functions and the StringCipher object, which prepares its key once, must give the same
 * results.
 */
#include "crypto/string_cipher.h"

#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/des.h>

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "text/ordal_error.h"

namespace ordal {
namespace {

// The independent form: OpenSSL DES-ECB over the text padded with zero bytes, key cut or
// zero-extended to 8 bytes.
QByteArray OpenSslEncipher(const QByteArray& plain, const QByteArray& key) {
  // Starting from zeros extends a short key, and copying at most 8 bytes cuts a long one.
  DES_cblock k = {};
  std::memcpy(k, key.constData(), size_t(std::min<qsizetype>(key.size(), 8)));
  DES_key_schedule schedule;
  DES_set_key_unchecked(&k, &schedule);
  QByteArray padded = plain;
  // The outer remainder keeps a text of whole blocks from gaining another: 5 bytes get 3 more, 8
  // bytes get (8 - 0) % 8 = 0.
  padded.append((8 - plain.size() % 8) % 8, '\0');
  QByteArray out(padded.size(), '\0');
  for (qsizetype i = 0; i < padded.size(); i += 8)
    DES_ecb_encrypt(reinterpret_cast<const_DES_cblock*>(padded.data() + i),
                    reinterpret_cast<DES_cblock*>(out.data() + i), &schedule, DES_ENCRYPT);
  return out;
}

QByteArray OpenSslDecipher(const QByteArray& cipher, const QByteArray& key) {
  DES_cblock k = {};
  std::memcpy(k, key.constData(), size_t(std::min<qsizetype>(key.size(), 8)));
  DES_key_schedule schedule;
  DES_set_key_unchecked(&k, &schedule);
  QByteArray in = cipher;
  // Only whole blocks are deciphered: of 13 bytes the first 8 count and the partial rest is
  // dropped.
  QByteArray out(cipher.size() / 8 * 8, '\0');
  for (qsizetype i = 0; i < out.size(); i += 8)
    DES_ecb_encrypt(reinterpret_cast<const_DES_cblock*>(in.data() + i),
                    reinterpret_cast<DES_cblock*>(out.data() + i), &schedule, DES_DECRYPT);
  while (!out.isEmpty() && out.back() == '\0') out.chop(1);
  return out;
}

QByteArray RandomBytes(std::mt19937& rng, int size) {
  QByteArray b(size, '\0');
  for (char& c : b) c = char(rng() & 0xff);
  return b;
}

TEST(StringCipher, MatchesOpenSslBothWays) {
  std::mt19937 rng(7);
  // Key lengths run past 8, so both extending and cutting are covered.
  for (int keyLength = 0; keyLength <= 12; ++keyLength) {
    for (int textLength = 0; textLength <= 40; ++textLength) {
      const QByteArray key = RandomBytes(rng, keyLength);
      QByteArray text = RandomBytes(rng, textLength);
      // A trailing zero byte would make EncipherString() throw.
      if (!text.isEmpty() && text.back() == '\0') text.back() = 'x';
      const QByteArray cipher = EncipherString(text, key);
      ASSERT_EQ(cipher, OpenSslEncipher(text, key)) << keyLength << " " << textLength;
      EXPECT_EQ(DecipherString(cipher, key), text);
      EXPECT_EQ(StringCipher(key).Encipher(text), cipher);
      // Arbitrary bytes (any length, a partial last block) decipher as OpenSSL does.
      const QByteArray noise = RandomBytes(rng, textLength);
      EXPECT_EQ(DecipherString(noise, key), OpenSslDecipher(noise, key));
      EXPECT_EQ(StringCipher(key).Decipher(noise), OpenSslDecipher(noise, key));
    }
  }
}

TEST(StringCipher, LengthsAndKeyPreparation) {
  EXPECT_TRUE(EncipherString(QByteArray(), "Lomu7Rix").isEmpty());
  EXPECT_EQ(EncipherString("1234567", "k").size(), 8);
  EXPECT_EQ(EncipherString("12345678", "k").size(), 8);
  EXPECT_EQ(EncipherString("123456789", "k").size(), 16);
  // Five zero bytes after "key" are just what the padding of a short key adds.
  EXPECT_EQ(EncipherString("abc", QByteArray("key\0\0\0\0\0", 8)), EncipherString("abc", "key"));
  EXPECT_EQ(EncipherString("abc", "Lomu7Rix-extra"), EncipherString("abc", "Lomu7Rix"));
  // 'x' is 0x78 and 'z' is 0x7a, so the keys differ in a bit that DES uses. 'y' (0x79) would
  // differ only in the parity bit and give the same ciphertext.
  EXPECT_NE(EncipherString("abc", "Lomu7Rix"), EncipherString("abc", "Lomu7Riz"));
}

TEST(StringCipher, TrailingZeroByteIsRefused) {
  try {
    EncipherString(QByteArray("ab\0", 3), "key");
    FAIL() << "no error";
  } catch (const OrdalError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Error: the last char is NULL char."));
  }
  EXPECT_THROW(StringCipher("key").Encipher(QByteArray(1, '\0')), OrdalError);
}

TEST(StringCipher, ZeroByteInTheMiddleSurvives) {
  const QByteArray text("a\0b", 3);
  EXPECT_EQ(DecipherString(EncipherString(text, "key"), "key"), text);
  // A text of exactly one block with a zero byte inside.
  const QByteArray block(
      "1234\0"
      "678",
      8);
  // The literal is split because the digit 6 directly after \0 would be read as part of the octal
  // escape.
  EXPECT_EQ(DecipherString(EncipherString(block, "key"), "key"), block);
}

TEST(StringCipher, DecipherIntoAppends) {
  const StringCipher cipher("key");
  QByteArray out("prefix\0", 7);
  const QByteArray c = cipher.Encipher("hello");
  // "hello" was padded to 8 bytes; three zeros are dropped, so 7 + 5 = 12 bytes remain, and the
  // prefix keeps its own zero byte.
  cipher.DecipherInto(c.constData(), c.size(), out);
  // Only the appended part loses its trailing zero bytes.
  EXPECT_EQ(out, QByteArray("prefix\0hello", 12));
  cipher.DecipherInto(c.constData(), 7, out);  // no complete block: nothing appended
  EXPECT_EQ(out.size(), 12);
}

}  // namespace
}  // namespace ordal
