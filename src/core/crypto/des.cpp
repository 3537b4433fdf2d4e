#include "crypto/des.h"

#include <bit>
#include <utility>

namespace ordal {
namespace {

constexpr uint8_t kPc1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
                              10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,
                              63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
                              14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};

constexpr uint8_t kPc2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,
                              26, 8,  16, 7,  27, 20, 13, 2,  41, 52, 31, 37, 47, 55, 30, 40,
                              51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};

constexpr uint8_t kShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

constexpr uint8_t kP[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                            2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};

// The S-boxes, one per line: four rows of sixteen values, each value one hex digit.
constexpr char kS[8][65] = {
    "e4d12fb83a6c59070f74e2d1a6cb953841e8d62bfc973a50fc8249175b3ea06d",
    "f18e6b34972dc05a3d47f28ec01a69b50e7ba4d158c6932fd8a13f42b67c05e9",
    "a09e63f51dc7b428d709346a285ecbf1d6498f30b12c5ae71ad069874fe3b52c",
    "7de3069a1285bc4fd8b56f03472c1ae9a690cb7df13e52843f06a1d8945bc72e",
    "2c417ab6853fd0e9eb2c47d150fa3986421bad78f9c5630eb8c71e2d6f09a453",
    "c1af92680d34e75baf427c9561de0b389ef528c3704a1db6432c95fabe17608d",
    "4b2ef08d3c975a61d0b7491ae35c2f8614bdc37eaf6805926bd814a7950fe23c",
    "d2846fb1a93e50c71fd8a374c56b0e927b419ce206adf35821e74a8dfc90356b",
};

constexpr int HexDigit(char c) { return c <= '9' ? c - '0' : c - 'a' + 10; }

// S-box i followed by P: the contribution of six input bits to the round function's output.
// Bit n of the standard (1 = first) is bit 32 - n of the word.
using SpTable = std::array<std::array<uint32_t, 64>, 8>;

constexpr SpTable MakeSpTable() {
  SpTable t{};
  for (int box = 0; box < 8; ++box) {
    for (int v = 0; v < 64; ++v) {
      const int row = ((v >> 4) & 2) | (v & 1);
      const int col = (v >> 1) & 15;
      const uint32_t s = uint32_t(HexDigit(kS[box][row * 16 + col])) << (28 - 4 * box);
      uint32_t out = 0;
      for (int j = 0; j < 32; ++j)
        if (s & (1u << (32 - kP[j]))) out |= 1u << (31 - j);
      t[box][v] = out;
    }
  }
  return t;
}

constexpr SpTable kSp = MakeSpTable();

inline uint32_t LoadBig(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

inline void StoreBig(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24);
  p[1] = uint8_t(v >> 16);
  p[2] = uint8_t(v >> 8);
  p[3] = uint8_t(v);
}

// Swaps the bits of `b` selected by `mask` with those of `a` selected by `mask << n`.
inline void PermOp(uint32_t& a, uint32_t& b, int n, uint32_t mask) {
  const uint32_t t = ((a >> n) ^ b) & mask;
  b ^= t;
  a ^= t << n;
}

// The initial permutation as a sequence of bit-group swaps: `l`, `r` hold bytes 0-3 and 4-7 on
// entry and L0, R0 on return.
inline void InitialPermutation(uint32_t& l, uint32_t& r) {
  PermOp(l, r, 4, 0x0f0f0f0f);
  PermOp(l, r, 16, 0x0000ffff);
  PermOp(r, l, 2, 0x33333333);
  PermOp(r, l, 8, 0x00ff00ff);
  PermOp(l, r, 1, 0x55555555);
}

// The inverse of InitialPermutation.
inline void FinalPermutation(uint32_t& l, uint32_t& r) {
  PermOp(l, r, 1, 0x55555555);
  PermOp(r, l, 8, 0x00ff00ff);
  PermOp(r, l, 2, 0x33333333);
  PermOp(l, r, 16, 0x0000ffff);
  PermOp(l, r, 4, 0x0f0f0f0f);
}

// The round function f(R, K): the expansion E picks for group g (0-based) the bits 4g .. 4g+5
// of R (1-based, circular), which are bits 26..31 of R rotated left by 4g - 1.
inline uint32_t RoundF(uint32_t r, uint32_t k0, uint32_t k1) {
  const uint32_t x = std::rotr(r, 1) ^ k0;  // groups 1, 3, 5, 7
  const uint32_t y = std::rotl(r, 3) ^ k1;  // groups 2, 4, 6, 8
  return kSp[0][(x >> 26) & 63] | kSp[2][(x >> 18) & 63] | kSp[4][(x >> 10) & 63] |
         kSp[6][(x >> 2) & 63] | kSp[1][(y >> 26) & 63] | kSp[3][(y >> 18) & 63] |
         kSp[5][(y >> 10) & 63] | kSp[7][(y >> 2) & 63];
}

// Blocks side by side: one block's rounds form a chain of dependent table look-ups, so
// interleaving independent blocks keeps the processor busy while each look-up waits. The lanes
// are written out (fold expressions, no loops) so that they stay in registers.
template <bool Decrypt, size_t... I>
inline void CryptLanes(const uint32_t* keys, uint8_t* p, std::index_sequence<I...>) {
  uint32_t l[sizeof...(I)], r[sizeof...(I)];
  ((l[I] = LoadBig(p + 8 * I), r[I] = LoadBig(p + 8 * I + 4), InitialPermutation(l[I], r[I])), ...);
  for (int round = 0; round < 16; round += 2) {
    const uint32_t* ka = keys + ptrdiff_t(2) * (Decrypt ? 15 - round : round);
    const uint32_t* kb = keys + ptrdiff_t(2) * (Decrypt ? 14 - round : round + 1);
    ((l[I] ^= RoundF(r[I], ka[0], ka[1])), ...);
    ((r[I] ^= RoundF(l[I], kb[0], kb[1])), ...);
  }
  // The halves swapped after the last round.
  ((FinalPermutation(r[I], l[I]), StoreBig(p + 8 * I, r[I]), StoreBig(p + 8 * I + 4, l[I])), ...);
}

template <int N, bool Decrypt>
inline void CryptBlocks(const uint32_t* keys, uint8_t* p) {
  CryptLanes<Decrypt>(keys, p, std::make_index_sequence<N>());
}

template <bool Decrypt>
inline void CryptMany(const uint32_t* keys, uint8_t* p, size_t count) {
  for (; count >= 4; count -= 4, p += 32) CryptBlocks<4, Decrypt>(keys, p);
  switch (count) {
    case 3:
      CryptBlocks<3, Decrypt>(keys, p);
      break;
    case 2:
      CryptBlocks<2, Decrypt>(keys, p);
      break;
    case 1:
      CryptBlocks<1, Decrypt>(keys, p);
      break;
    default:
      break;
  }
}

}  // namespace

void Des::MakeSubkeys(const uint8_t key[8]) {
  auto keyBit = [key](int n) { return (key[(n - 1) >> 3] >> (7 - ((n - 1) & 7))) & 1; };
  uint32_t c = 0, d = 0;  // 28 bits each, bit 1 of the half as bit 27
  for (int i = 0; i < 28; ++i) {
    c |= uint32_t(keyBit(kPc1[i])) << (27 - i);
    d |= uint32_t(keyBit(kPc1[i + 28])) << (27 - i);
  }
  for (int round = 0; round < 16; ++round) {
    const int s = kShifts[round];
    c = ((c << s) | (c >> (28 - s))) & 0x0fffffff;
    d = ((d << s) | (d >> (28 - s))) & 0x0fffffff;
    auto cdBit = [c, d](int n) { return n <= 28 ? (c >> (28 - n)) & 1 : (d >> (56 - n)) & 1; };
    uint32_t groups[8] = {};
    for (int j = 0; j < 48; ++j) groups[j / 6] |= cdBit(kPc2[j]) << (5 - j % 6);
    subkeys_[size_t(2) * round] =
        groups[0] << 26 | groups[2] << 18 | groups[4] << 10 | groups[6] << 2;
    subkeys_[2 * round + 1] = groups[1] << 26 | groups[3] << 18 | groups[5] << 10 | groups[7] << 2;
  }
}

void Des::EncryptBlock(uint8_t block[8]) const { CryptBlocks<1, false>(subkeys_.data(), block); }

void Des::DecryptBlock(uint8_t block[8]) const { CryptBlocks<1, true>(subkeys_.data(), block); }

void Des::EncryptBlocks(uint8_t* blocks, size_t count) const {
  CryptMany<false>(subkeys_.data(), blocks, count);
}

void Des::DecryptBlocks(uint8_t* blocks, size_t count) const {
  CryptMany<true>(subkeys_.data(), blocks, count);
}

}  // namespace ordal
