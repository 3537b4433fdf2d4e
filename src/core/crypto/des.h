#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace ordal {

// DES exactly as FIPS 46-3; bit 1 of the standard is the most significant bit of byte 0.
class Des {
 public:
  using Block = std::array<uint8_t, 8>;

  Des() = default;
  explicit Des(const uint8_t key[8]) { MakeSubkeys(key); }

  // Derives the 16 round subkeys from an 8-byte key (parity bits ignored).
  void MakeSubkeys(const uint8_t key[8]);
  // Enciphers (subkeys 1..16) or deciphers (16..1) one block in place.
  void EncryptBlock(uint8_t block[8]) const;
  void DecryptBlock(uint8_t block[8]) const;
  // The same on `count` consecutive blocks, several at a time (faster than one by one).
  void EncryptBlocks(uint8_t* blocks, size_t count) const;
  void DecryptBlocks(uint8_t* blocks, size_t count) const;

 private:
  // Each 48-bit subkey as two words: the six-bit groups 1, 3, 5, 7 and 2, 4, 6, 8, each group
  // at the place the round function looks it up (bits 26, 18, 10 and 2).
  std::array<uint32_t, 32> subkeys_{};
};

}  // namespace ordal
