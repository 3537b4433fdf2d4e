/*
 * Checks the DES block cipher against known vectors and against OpenSSL, in both directions. A Des
 * object is built from one 8-byte key and then works on blocks in place, so a test that needs the
 * plain text later keeps a copy. The calls for many blocks are compared with the single-block
 * call, which the first two tests tie to outside results.
 */
#include "crypto/des.h"

#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/des.h>

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace ordal {
namespace {

// Takes two digits per byte, so `hex` must hold at least 16 of them: "1334..." gives 0x13, then
// 0x34.
Des::Block FromHex(const char* hex) {
  Des::Block b{};
  for (size_t i = 0; i < 8; ++i)
    b[i] = uint8_t(std::stoi(std::string(hex + 2 * i, 2), nullptr, 16));
  return b;
}

TEST(Des, StandardVectors) {
  struct Case {
    const char* key;
    const char* plain;
    const char* cipher;
  } cases[] = {
      {"133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
      {"0123456789ABCDEF", "4E6F772069732074", "3FA40E8A984D4815"},  // "Now is t"
      {"0101010101010101", "95F8A5E5DD31D900", "8000000000000000"},
      {"8001010101010101", "0000000000000000", "95A8D72813DAA94D"},
      {"0000000000000000", "0000000000000000", "8CA64DE9C1B123A7"},
      {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "7359B2163E4EDC58"},
  };
  for (const Case& c : cases) {
    const Des::Block key = FromHex(c.key), plain = FromHex(c.plain), cipher = FromHex(c.cipher);
    const Des des(key.data());
    Des::Block b = plain;
    des.EncryptBlock(b.data());
    EXPECT_EQ(b, cipher) << c.key << " " << c.plain;
    des.DecryptBlock(b.data());
    EXPECT_EQ(b, plain) << c.key << " " << c.plain;
  }
}

TEST(Des, MatchesOpenSslOnRandomKeysAndBlocks) {
  std::mt19937_64 rng(20261231);
  for (int i = 0; i < 2000; ++i) {
    uint8_t key[8], block[8];
    const uint64_t k = rng(), v = rng();
    std::memcpy(key, &k, 8);
    std::memcpy(block, &v, 8);
    DES_cblock sslKey;
    std::memcpy(sslKey, key, 8);
    DES_key_schedule schedule;
    // The unchecked call accepts keys with wrong parity or known weakness; a random key has
    // correct parity in all eight bytes only once in 256 times.
    DES_set_key_unchecked(&sslKey, &schedule);
    DES_cblock in, expect;
    std::memcpy(in, block, 8);
    DES_ecb_encrypt(&in, &expect, &schedule, DES_ENCRYPT);

    const Des des(key);
    uint8_t ours[8];
    std::memcpy(ours, block, 8);
    des.EncryptBlock(ours);
    ASSERT_EQ(std::memcmp(ours, expect, 8), 0) << i;
    // Deciphering our own ciphertext and the other implementation's decipherment agree.
    DES_ecb_encrypt(&in, &expect, &schedule, DES_DECRYPT);
    // The same random block is the input again, now taken as ciphertext.
    std::memcpy(ours, block, 8);
    des.DecryptBlock(ours);
    ASSERT_EQ(std::memcmp(ours, expect, 8), 0) << i;
  }
}

TEST(Des, ManyBlocksAtOnceEqualOneByOne) {
  std::mt19937_64 rng(5);
  uint8_t key[8];
  const uint64_t k = rng();
  std::memcpy(key, &k, 8);
  const Des des(key);
  // Zero blocks must leave an empty buffer alone, and the other counts fall on both sides of 4 and
  // 8.
  for (size_t count = 0; count <= 11; ++count) {
    std::vector<uint8_t> data(8 * count), single;
    for (uint8_t& b : data) b = uint8_t(rng());
    single = data;
    std::vector<uint8_t> many = data;
    for (size_t i = 0; i < count; ++i) des.EncryptBlock(single.data() + 8 * i);
    des.EncryptBlocks(many.data(), count);
    ASSERT_EQ(many, single) << count;
    des.DecryptBlocks(many.data(), count);
    ASSERT_EQ(many, data) << count;
  }
}

TEST(Des, ParityBitsAreIgnored) {
  const Des::Block key = FromHex("133457799BBCDFF1");
  Des::Block flipped = key;
  // DES does not use the lowest bit of each key byte, so 0x13 and 0x12 must act alike.
  for (uint8_t& b : flipped) b ^= 1;
  Des::Block a = FromHex("0123456789ABCDEF"), b = a;
  Des(key.data()).EncryptBlock(a.data());
  Des(flipped.data()).EncryptBlock(b.data());
  EXPECT_EQ(a, b);
}

}  // namespace
}  // namespace ordal
