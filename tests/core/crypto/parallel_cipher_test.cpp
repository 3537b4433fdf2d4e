// Strings shared among threads come out as each gives alone, batch after batch in the same
// buffers, whatever the number of threads and however the batches are sized.
#include "crypto/parallel_cipher.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "crypto/string_cipher.h"

namespace ordal {
namespace {

struct Batch {
  std::vector<char> bytes;
  std::vector<CipherSpan> spans;
  std::vector<QByteArray> plain;  // what each span holds, as the file would give it
};

// `count` strings of 0 to 40 bytes, zero padded to whole blocks, some empty spans among them.
Batch makeBatch(std::mt19937& rng, size_t count) {
  Batch b;
  for (size_t i = 0; i < count; ++i) {
    const int length = int(rng() % 41);
    QByteArray text;
    for (int k = 0; k < length; ++k) text += char(1 + rng() % 255);
    b.plain.push_back(text);
    if (text.isEmpty()) {
      b.spans.push_back({});
      continue;
    }
    const qsizetype padded = (text.size() + 7) & ~qsizetype(7);
    const qsizetype offset = qsizetype(b.bytes.size());
    b.bytes.insert(b.bytes.end(), text.begin(), text.end());
    b.bytes.resize(b.bytes.size() + size_t(padded - text.size()), '\0');
    b.spans.push_back({offset, padded, 0});
  }
  return b;
}

TEST(ParallelCipherTest, EveryStringAsItGivesAloneInEveryBatch) {
  const StringCipher cipher("K3y!");
  std::mt19937 rng(7);
  for (int threads : {1, 2, 3, 8}) {
    SCOPED_TRACE(threads);
    ParallelCipher workers(cipher, threads);
    EXPECT_EQ(workers.Threads(), threads);
    // Small batches run in the caller; large ones are shared. The same buffers are reused for
    // the next batch as soon as Wait() returns.
    Batch reused;
    for (size_t count : {size_t(1), size_t(255), size_t(256), size_t(5000), size_t(300),
                         size_t(40000), size_t(257), size_t(40000)}) {
      SCOPED_TRACE(count);
      reused = makeBatch(rng, count);
      const std::vector<char> plainBytes = reused.bytes;
      workers.StartEncipher(reused.bytes.data(), reused.spans);
      workers.Wait();
      for (size_t i = 0; i < count; ++i) {
        const CipherSpan& s = reused.spans[i];
        if (s.size == 0) continue;
        const QByteArray alone = cipher.Encipher(reused.plain[i]);
        ASSERT_EQ(QByteArray(reused.bytes.data() + s.offset, s.size), alone) << i;
      }
      workers.StartDecipher(reused.bytes.data(), reused.spans);
      workers.Wait();
      for (size_t i = 0; i < count; ++i) {
        const CipherSpan& s = reused.spans[i];
        if (s.size == 0) continue;
        ASSERT_EQ(QByteArray(reused.bytes.data() + s.offset, s.plainSize), reused.plain[i]) << i;
      }
      ASSERT_EQ(reused.bytes, plainBytes);
    }
  }
}

// A batch started and never waited for is finished before the cipher goes away.
TEST(ParallelCipherTest, DestroyingWaitsForTheBatch) {
  const StringCipher cipher("K3y!");
  std::mt19937 rng(11);
  Batch b = makeBatch(rng, 30000);
  {
    ParallelCipher workers(cipher, 8);
    workers.StartEncipher(b.bytes.data(), b.spans);
  }
  for (size_t i = 0; i < b.spans.size(); ++i) {
    const CipherSpan& s = b.spans[i];
    if (s.size == 0) continue;
    ASSERT_EQ(QByteArray(b.bytes.data() + s.offset, s.size), cipher.Encipher(b.plain[i])) << i;
  }
}

}  // namespace
}  // namespace ordal
