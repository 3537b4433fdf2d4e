/*
 * Computes MD5 digests of memory, of whole files and of the first bytes of an open device. Input
 * of any length goes through Update, which cuts it into 64-byte blocks and runs each through
 * block(), where the four state words are mixed. Final pads what is left, feeds it through the
 * same path and writes the state out as 16 bytes. The file and device functions differ in their
 * errors and in what they do with the read position. An object serves one message, since Final
 * changes its state.
 */
#include "crypto/md5.h"

#include <QFile>
#include <QIODevice>

#include <bit>
#include <cstring>

#include "text/damaged_data_error.h"
#include "text/ordal_error.h"

namespace ordal {
namespace {

// Of type qint64 so that std::min accepts it beside the bytes left. It is a multiple of 64, so
// full reads are hashed straight from the caller's block without passing through buffer_.
constexpr qint64 kFileBlock = 4096;

// Reads a little-endian word at any alignment: the bytes 78 56 34 12 give 0x12345678 on either
// kind of machine.
inline uint32_t Load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
  return v;
}

inline void Store32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

// The four rounds of RFC 1321. F in a form with one operation fewer; G as a sum of its two
// disjoint terms, so that only one of them waits for b.
#define ORDAL_MD5_STEP(f, a, b, c, d, x, t, s) \
  (a) += f(b, c, d) + (x) + (t);               \
  (a) = std::rotl(a, s) + (b)
// The terms never have a bit in common, since one needs d clear and the other d set, so adding
// them equals or-ing them. Like the step above it expands to several statements and cannot be the
// body of an unbraced if.
#define ORDAL_MD5_STEP_G(a, b, c, d, x, t, s) \
  (a) += ((c) & ~(d)) + (x) + (t);            \
  (a) += (b) & (d);                           \
  (a) = std::rotl(a, s) + (b)
// Picks y where a bit of x is 1 and z where it is 0: (y ^ z) ^ z leaves y, and 0 ^ z leaves z.
#define ORDAL_MD5_F(x, y, z) ((((y) ^ (z)) & (x)) ^ (z))
#define ORDAL_MD5_H(x, y, z) ((x) ^ (y) ^ (z))
#define ORDAL_MD5_I(x, y, z) ((y) ^ ((x) | ~(z)))

}  // namespace

// Written low byte first, these words are the bytes 01 23 45 67 89 ab cd ef and then the same
// bytes in reverse.
Md5::Md5() : a_(0x67452301), b_(0xefcdab89), c_(0x98badcfe), d_(0x10325476) {}

void Md5::block(const uint8_t* p) {
  uint32_t x[16];
  for (size_t i = 0; i < 16; ++i) x[i] = Load32(p + 4 * i);
  // The steps work on copies, because the state from before the block is needed again at the end.
  uint32_t a = a_, b = b_, c = c_, d = d_;

  // Each step changes only its first argument and reads the other three, so the names move round
  // by one place per step and the order of the lines matters. This round takes the words in order.
  ORDAL_MD5_STEP(ORDAL_MD5_F, a, b, c, d, x[0], 0xd76aa478, 7);
  ORDAL_MD5_STEP(ORDAL_MD5_F, d, a, b, c, x[1], 0xe8c7b756, 12);
  ORDAL_MD5_STEP(ORDAL_MD5_F, c, d, a, b, x[2], 0x242070db, 17);
  ORDAL_MD5_STEP(ORDAL_MD5_F, b, c, d, a, x[3], 0xc1bdceee, 22);
  ORDAL_MD5_STEP(ORDAL_MD5_F, a, b, c, d, x[4], 0xf57c0faf, 7);
  ORDAL_MD5_STEP(ORDAL_MD5_F, d, a, b, c, x[5], 0x4787c62a, 12);
  ORDAL_MD5_STEP(ORDAL_MD5_F, c, d, a, b, x[6], 0xa8304613, 17);
  ORDAL_MD5_STEP(ORDAL_MD5_F, b, c, d, a, x[7], 0xfd469501, 22);
  ORDAL_MD5_STEP(ORDAL_MD5_F, a, b, c, d, x[8], 0x698098d8, 7);
  ORDAL_MD5_STEP(ORDAL_MD5_F, d, a, b, c, x[9], 0x8b44f7af, 12);
  ORDAL_MD5_STEP(ORDAL_MD5_F, c, d, a, b, x[10], 0xffff5bb1, 17);
  ORDAL_MD5_STEP(ORDAL_MD5_F, b, c, d, a, x[11], 0x895cd7be, 22);
  ORDAL_MD5_STEP(ORDAL_MD5_F, a, b, c, d, x[12], 0x6b901122, 7);
  ORDAL_MD5_STEP(ORDAL_MD5_F, d, a, b, c, x[13], 0xfd987193, 12);
  ORDAL_MD5_STEP(ORDAL_MD5_F, c, d, a, b, x[14], 0xa679438e, 17);
  ORDAL_MD5_STEP(ORDAL_MD5_F, b, c, d, a, x[15], 0x49b40821, 22);

  // Word index (5i + 1) mod 16 for step i: 1, 6, 11, 0 and so on.
  ORDAL_MD5_STEP_G(a, b, c, d, x[1], 0xf61e2562, 5);
  ORDAL_MD5_STEP_G(d, a, b, c, x[6], 0xc040b340, 9);
  ORDAL_MD5_STEP_G(c, d, a, b, x[11], 0x265e5a51, 14);
  ORDAL_MD5_STEP_G(b, c, d, a, x[0], 0xe9b6c7aa, 20);
  ORDAL_MD5_STEP_G(a, b, c, d, x[5], 0xd62f105d, 5);
  ORDAL_MD5_STEP_G(d, a, b, c, x[10], 0x02441453, 9);
  ORDAL_MD5_STEP_G(c, d, a, b, x[15], 0xd8a1e681, 14);
  ORDAL_MD5_STEP_G(b, c, d, a, x[4], 0xe7d3fbc8, 20);
  ORDAL_MD5_STEP_G(a, b, c, d, x[9], 0x21e1cde6, 5);
  ORDAL_MD5_STEP_G(d, a, b, c, x[14], 0xc33707d6, 9);
  ORDAL_MD5_STEP_G(c, d, a, b, x[3], 0xf4d50d87, 14);
  ORDAL_MD5_STEP_G(b, c, d, a, x[8], 0x455a14ed, 20);
  ORDAL_MD5_STEP_G(a, b, c, d, x[13], 0xa9e3e905, 5);
  ORDAL_MD5_STEP_G(d, a, b, c, x[2], 0xfcefa3f8, 9);
  ORDAL_MD5_STEP_G(c, d, a, b, x[7], 0x676f02d9, 14);
  ORDAL_MD5_STEP_G(b, c, d, a, x[12], 0x8d2a4c8a, 20);

  // Word index (3i + 5) mod 16: 5, 8, 11, 14 and so on.
  ORDAL_MD5_STEP(ORDAL_MD5_H, a, b, c, d, x[5], 0xfffa3942, 4);
  ORDAL_MD5_STEP(ORDAL_MD5_H, d, a, b, c, x[8], 0x8771f681, 11);
  ORDAL_MD5_STEP(ORDAL_MD5_H, c, d, a, b, x[11], 0x6d9d6122, 16);
  ORDAL_MD5_STEP(ORDAL_MD5_H, b, c, d, a, x[14], 0xfde5380c, 23);
  ORDAL_MD5_STEP(ORDAL_MD5_H, a, b, c, d, x[1], 0xa4beea44, 4);
  ORDAL_MD5_STEP(ORDAL_MD5_H, d, a, b, c, x[4], 0x4bdecfa9, 11);
  ORDAL_MD5_STEP(ORDAL_MD5_H, c, d, a, b, x[7], 0xf6bb4b60, 16);
  ORDAL_MD5_STEP(ORDAL_MD5_H, b, c, d, a, x[10], 0xbebfbc70, 23);
  ORDAL_MD5_STEP(ORDAL_MD5_H, a, b, c, d, x[13], 0x289b7ec6, 4);
  ORDAL_MD5_STEP(ORDAL_MD5_H, d, a, b, c, x[0], 0xeaa127fa, 11);
  ORDAL_MD5_STEP(ORDAL_MD5_H, c, d, a, b, x[3], 0xd4ef3085, 16);
  ORDAL_MD5_STEP(ORDAL_MD5_H, b, c, d, a, x[6], 0x04881d05, 23);
  ORDAL_MD5_STEP(ORDAL_MD5_H, a, b, c, d, x[9], 0xd9d4d039, 4);
  ORDAL_MD5_STEP(ORDAL_MD5_H, d, a, b, c, x[12], 0xe6db99e5, 11);
  ORDAL_MD5_STEP(ORDAL_MD5_H, c, d, a, b, x[15], 0x1fa27cf8, 16);
  ORDAL_MD5_STEP(ORDAL_MD5_H, b, c, d, a, x[2], 0xc4ac5665, 23);

  // Word index 7i mod 16: 0, 7, 14, 5 and so on.
  ORDAL_MD5_STEP(ORDAL_MD5_I, a, b, c, d, x[0], 0xf4292244, 6);
  ORDAL_MD5_STEP(ORDAL_MD5_I, d, a, b, c, x[7], 0x432aff97, 10);
  ORDAL_MD5_STEP(ORDAL_MD5_I, c, d, a, b, x[14], 0xab9423a7, 15);
  ORDAL_MD5_STEP(ORDAL_MD5_I, b, c, d, a, x[5], 0xfc93a039, 21);
  ORDAL_MD5_STEP(ORDAL_MD5_I, a, b, c, d, x[12], 0x655b59c3, 6);
  ORDAL_MD5_STEP(ORDAL_MD5_I, d, a, b, c, x[3], 0x8f0ccc92, 10);
  ORDAL_MD5_STEP(ORDAL_MD5_I, c, d, a, b, x[10], 0xffeff47d, 15);
  ORDAL_MD5_STEP(ORDAL_MD5_I, b, c, d, a, x[1], 0x85845dd1, 21);
  ORDAL_MD5_STEP(ORDAL_MD5_I, a, b, c, d, x[8], 0x6fa87e4f, 6);
  ORDAL_MD5_STEP(ORDAL_MD5_I, d, a, b, c, x[15], 0xfe2ce6e0, 10);
  ORDAL_MD5_STEP(ORDAL_MD5_I, c, d, a, b, x[6], 0xa3014314, 15);
  ORDAL_MD5_STEP(ORDAL_MD5_I, b, c, d, a, x[13], 0x4e0811a1, 21);
  ORDAL_MD5_STEP(ORDAL_MD5_I, a, b, c, d, x[4], 0xf7537e82, 6);
  ORDAL_MD5_STEP(ORDAL_MD5_I, d, a, b, c, x[11], 0xbd3af235, 10);
  ORDAL_MD5_STEP(ORDAL_MD5_I, c, d, a, b, x[2], 0x2ad7d2bb, 15);
  ORDAL_MD5_STEP(ORDAL_MD5_I, b, c, d, a, x[9], 0xeb86d391, 21);

  // Adding the earlier state chains the blocks and keeps the steps from being run backwards from
  // the result.
  a_ += a;
  b_ += b;
  c_ += c;
  d_ += d;
}

#undef ORDAL_MD5_STEP
#undef ORDAL_MD5_F
#undef ORDAL_MD5_STEP_G
#undef ORDAL_MD5_H
#undef ORDAL_MD5_I

// Keeps fewer than 64 bytes in buffer_ between calls. With 60 buffered and 70 new bytes, 4
// complete the buffer, 64 are hashed in place and 2 are kept.
void Md5::Update(const void* data, size_t size) {
  auto* p = static_cast<const uint8_t*>(data);
  length_ += size;
  if (buffered_ > 0) {
    const size_t take = std::min(size, 64 - buffered_);
    std::memcpy(buffer_ + buffered_, p, take);
    buffered_ += take;
    p += take;
    size -= take;
    if (buffered_ < 64) return;
    block(buffer_);
    buffered_ = 0;
  }
  for (; size >= 64; p += 64, size -= 64) block(p);
  std::memcpy(buffer_, p, size);
  buffered_ = size;
}

Md5::Digest Md5::Final() {
  // Taken before the padding goes through Update, which adds to length_ too.
  const uint64_t bits = length_ * 8;
  uint8_t pad[72] = {0x80};
  // Leaves room for the 8 length bytes at the end of a block, with at least one byte for 0x80.
  // With 3 buffered it is 53, and 3 + 53 + 8 = 64; with 56 buffered it is 64, which fills all 72
  // bytes of pad and ends a second block.
  const size_t padLength = (buffered_ < 56 ? 56 : 120) - buffered_;
  for (int i = 0; i < 8; ++i) pad[padLength + i] = uint8_t(bits >> (8 * i));
  Update(pad, padLength + 8);
  Digest d;
  Store32(d.data(), a_);
  Store32(d.data() + 4, b_);
  Store32(d.data() + 8, c_);
  Store32(d.data() + 12, d_);
  return d;
}

Md5::Digest Md5::Of(const QByteArray& data) {
  Md5 md5;
  md5.Update(data);
  return md5.Final();
}

// The 16 raw bytes, copied, not hexadecimal text.
QByteArray Md5::ToBytes(const Digest& d) {
  return QByteArray(reinterpret_cast<const char*>(d.data()), qsizetype(d.size()));
}

Md5::Digest TMD5(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) throw OrdalError(file.errorString());
  Md5 md5;
  char block[kFileBlock];
  for (;;) {
    const qint64 got = file.read(block, kFileBlock);
    if (got < 0) throw OrdalError(file.errorString());
    if (got == 0) break;
    // A short read does no harm, as Update takes any size.
    md5.Update(block, size_t(got));
  }
  return md5.Final();
}

Md5::Digest Md5OfPrefix(QIODevice& device, qint64 length) {
  const qint64 saved = device.pos();
  // Puts the position back before throwing, so a caller that catches the error finds the device
  // where it was.
  auto fail = [&]() {
    device.seek(saved);
    throw DamagedDataError(QStringLiteral("该文件不是合法文件，或文件损坏"));
  };
  if (length < 0 || !device.seek(0)) fail();
  Md5 md5;
  char block[kFileBlock];
  for (qint64 left = length; left > 0;) {
    const qint64 got = device.read(block, std::min(left, kFileBlock));
    // An end before `length` bytes and a read error are treated alike; stopping at 0 also keeps
    // the loop from running forever.
    if (got <= 0) fail();
    md5.Update(block, size_t(got));
    left -= got;
  }
  device.seek(saved);
  return md5.Final();
}

}  // namespace ordal
