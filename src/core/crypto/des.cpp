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

constexpr uint8_t kS[8][64] = {
    {14, 4,  13, 1, 2,  15, 11, 8, 3, 10, 6, 12, 5,  9,  0,  7,  0,  15, 7,  4,  14, 2,
     13, 1,  10, 6, 12, 11, 9,  5, 3, 8,  4, 1,  14, 8,  13, 6,  2,  11, 15, 12, 9,  7,
     3,  10, 5,  0, 15, 12, 8,  2, 4, 9,  1, 7,  5,  11, 3,  14, 10, 0,  6,  13},
    {15, 1,  8,  14, 6,  11, 3,  4, 9,  7,  2, 13, 12, 0,  5,  10, 3,  13, 4,  7, 15, 2,
     8,  14, 12, 0,  1,  10, 6,  9, 11, 5,  0, 14, 7,  11, 10, 4,  13, 1,  5,  8, 12, 6,
     9,  3,  2,  15, 13, 8,  10, 1, 3,  15, 4, 2,  11, 6,  7,  12, 0,  5,  14, 9},
    {10, 0,  9,  14, 6, 3,  15, 5,  1,  13, 12, 7, 11, 4,  2,  8,  13, 7, 0,  9, 3, 4,
     6,  10, 2,  8,  5, 14, 12, 11, 15, 1,  13, 6, 4,  9,  8,  15, 3,  0, 11, 1, 2, 12,
     5,  10, 14, 7,  1, 10, 13, 0,  6,  9,  8,  7, 4,  15, 14, 3,  11, 5, 2,  12},
    {7, 13, 14, 3, 0, 6,  9, 10, 1,  2, 8,  5, 11, 12, 4,  15, 13, 8,  11, 5, 6, 15,
     0, 3,  4,  7, 2, 12, 1, 10, 14, 9, 10, 6, 9,  0,  12, 11, 7,  13, 15, 1, 3, 14,
     5, 2,  8,  4, 3, 15, 0, 6,  10, 1, 13, 8, 9,  4,  5,  11, 12, 7,  2,  14},
    {2,  12, 4, 1,  7,  10, 11, 6, 8, 5,  3, 15, 13, 0,  14, 9,  14, 11, 2,  12, 4,  7,
     13, 1,  5, 0,  15, 10, 3,  9, 8, 6,  4, 2,  1,  11, 10, 13, 7,  8,  15, 9,  12, 5,
     6,  3,  0, 14, 11, 8,  12, 7, 1, 14, 2, 13, 6,  15, 0,  9,  10, 4,  5,  3},
    {12, 1,  10, 15, 9,  2,  6, 8,  0, 13, 3,  4,  14, 7,  5, 11, 10, 15, 4, 2, 7, 12,
     9,  5,  6,  1,  13, 14, 0, 11, 3, 8,  9,  14, 15, 5,  2, 8,  12, 3,  7, 0, 4, 10,
     1,  13, 11, 6,  4,  3,  2, 12, 9, 5,  15, 10, 11, 14, 1, 7,  6,  0,  8, 13},
    {4, 11, 2,  14, 15, 0,  8,  13, 3, 12, 9,  7, 5,  10, 6,  1,  13, 0,  11, 7,  4, 9,
     1, 10, 14, 3,  5,  12, 2,  15, 8, 6,  1,  4, 11, 13, 12, 3,  7,  14, 10, 15, 6, 8,
     0, 5,  9,  2,  6,  11, 13, 8,  1, 4,  10, 7, 9,  5,  0,  15, 14, 2,  3,  12},
    {13, 2, 8,  4, 6, 15, 11, 1,  10, 9,  3, 14, 5,  0,  12, 7,  1,  15, 13, 8, 10, 3,
     7,  4, 12, 5, 6, 11, 0,  14, 9,  2,  7, 11, 4,  1,  9,  12, 14, 2,  0,  6, 10, 13,
     15, 3, 5,  8, 2, 1,  14, 7,  4,  10, 8, 13, 15, 12, 9,  0,  3,  5,  6,  11}};

// S-box i followed by P: the contribution of six input bits to the round function's output.
// Bit n of the standard (1 = first) is bit 32 - n of the word.
using SpTable = std::array<std::array<uint32_t, 64>, 8>;

constexpr SpTable MakeSpTable() {
  SpTable t{};
  for (int box = 0; box < 8; ++box) {
    for (int v = 0; v < 64; ++v) {
      const int row = ((v >> 4) & 2) | (v & 1);
      const int col = (v >> 1) & 15;
      const uint32_t s = uint32_t(kS[box][row * 16 + col]) << (28 - 4 * box);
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
