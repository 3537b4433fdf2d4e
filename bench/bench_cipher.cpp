// Throughput of the string cipher and the file digest next to OpenSSL on the same bytes.
// Prints the ratios ours/OpenSSL after the table.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/des.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <QBuffer>
#include <QFile>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "crypto/cipher_stream.h"
#include "crypto/des.h"
#include "crypto/md5.h"
#include "crypto/string_cipher.h"

namespace {

using namespace ordal;

// Exactly 8 characters, because the code below hands the bare pointer to functions that read a
// whole DES key from it.
const QByteArray kKey = "Lomu7Rix";
constexpr int kStrings = 1000000;
constexpr qint64 kFileSize = 256LL * 1024 * 1024;
const char* const kFileName = "/tmp/ordal_bench_md5.bin";

// The input shared by the cipher cases. paddedBytes counts the texts filled up to whole blocks,
// and each case reports its throughput on that figure, so the rates compare directly.
struct Corpus {
  std::vector<QByteArray> texts;
  qint64 paddedBytes = 0;
  QByteArray stream;  // the texts as length-prefixed cipher strings
};

const Corpus& TheCorpus() {
  static const Corpus corpus = [] {
    Corpus c;
    std::mt19937 rng(20261231);
    c.texts.reserve(kStrings);
    for (int i = 0; i < kStrings; ++i) {
      // Lengths run from 1 to 40, so no text is empty and the longest fits the 48-byte buffers
      // used below. Raise those buffers along with this limit.
      QByteArray t(int(1 + rng() % 40), '\0');
      // Characters from 0x20 to 0x7e only. No text holds a zero byte, so removing the zero padding
      // after deciphering never takes part of a text.
      for (char& ch : t) ch = char(0x20 + rng() % 0x5f);
      // Rounds up to whole blocks: 13 characters count as 20 / 8 * 8 = 16 bytes.
      c.paddedBytes += (t.size() + 7) / 8 * 8;
      c.texts.push_back(t);
    }
    QBuffer buffer(&c.stream);
    buffer.open(QIODevice::WriteOnly);
    ByteWriter out(&buffer);
    const StringCipher cipher(kKey);
    for (const QByteArray& t : c.texts) WriteCipherString(out, t, cipher);
    // The buffer writes straight into c.stream, so the writer is flushed before c is returned.
    out.Flush();
    return c;
  }();
  return corpus;
}

// Returns a context that the caller must free. With padding off and whole blocks as input, nothing
// stays behind between updates, and ECB doesn't chain blocks, so one context serves all strings in
// turn.
EVP_CIPHER_CTX* OpenSslContext(bool encrypt) {
  // Single DES needs the legacy provider in OpenSSL 3, and loading that one explicitly means the
  // default provider must be loaded explicitly too.
  static OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(nullptr, "legacy");
  static OSSL_PROVIDER* standard = OSSL_PROVIDER_load(nullptr, "default");
  (void)legacy;
  (void)standard;
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  EVP_CipherInit_ex(ctx, EVP_des_ecb(), nullptr,
                    reinterpret_cast<const unsigned char*>(kKey.constData()), nullptr,
                    encrypt ? 1 : 0);
  EVP_CIPHER_CTX_set_padding(ctx, 0);
  return ctx;
}

void BM_EncipherOurs(benchmark::State& state) {
  const Corpus& c = TheCorpus();
  const StringCipher cipher(kKey);
  for (auto _ : state)
    for (const QByteArray& t : c.texts) benchmark::DoNotOptimize(cipher.Encipher(t));
  state.SetBytesProcessed(state.iterations() * c.paddedBytes);
}

// Ours without the result allocation: the block function over the padded bytes.
void BM_EncipherOursBlocks(benchmark::State& state) {
  const Corpus& c = TheCorpus();
  const Des des(reinterpret_cast<const uint8_t*>(kKey.constData()));
  uint8_t buffer[48];
  for (auto _ : state) {
    for (const QByteArray& t : c.texts) {
      const size_t padded = size_t(t.size() + 7) & ~size_t(7);
      // Clearing comes before copying, so the tail of the last block is zero rather than left over
      // from the text before.
      std::memset(buffer, 0, padded);
      std::memcpy(buffer, t.constData(), size_t(t.size()));
      des.EncryptBlocks(buffer, padded / 8);
      benchmark::DoNotOptimize(buffer);
    }
  }
  state.SetBytesProcessed(state.iterations() * c.paddedBytes);
}

void BM_EncipherOpenSslEvp(benchmark::State& state) {
  const Corpus& c = TheCorpus();
  // Made once outside the loop, so key set-up isn't measured. The clearing and copying inside
  // match the block case above, which keeps the two comparable.
  EVP_CIPHER_CTX* ctx = OpenSslContext(true);
  unsigned char in[48], out[48];
  for (auto _ : state) {
    for (const QByteArray& t : c.texts) {
      const int padded = int(t.size() + 7) & ~7;
      std::memset(in, 0, size_t(padded));
      std::memcpy(in, t.constData(), size_t(t.size()));
      int n = 0;
      EVP_CipherUpdate(ctx, out, &n, in, padded);
      benchmark::DoNotOptimize(out);
    }
  }
  EVP_CIPHER_CTX_free(ctx);
  state.SetBytesProcessed(state.iterations() * c.paddedBytes);
}

void BM_EncipherOpenSslBlocks(benchmark::State& state) {
  const Corpus& c = TheCorpus();
  DES_cblock key;
  std::memcpy(key, kKey.constData(), 8);
  DES_key_schedule schedule;
  // Takes the 8 bytes as they are, without the checks for parity and weak keys. The schedule is
  // computed once, ahead of the timing.
  DES_set_key_unchecked(&key, &schedule);
  unsigned char buffer[48];
  for (auto _ : state) {
    for (const QByteArray& t : c.texts) {
      const size_t padded = size_t(t.size() + 7) & ~size_t(7);
      std::memset(buffer, 0, padded);
      std::memcpy(buffer, t.constData(), size_t(t.size()));
      // This interface handles one block per call and works in place, where EncryptBlocks gets the
      // whole count at once.
      for (size_t i = 0; i < padded; i += 8)
        DES_ecb_encrypt(reinterpret_cast<const_DES_cblock*>(buffer + i),
                        reinterpret_cast<DES_cblock*>(buffer + i), &schedule, DES_ENCRYPT);
      benchmark::DoNotOptimize(buffer);
    }
  }
  state.SetBytesProcessed(state.iterations() * c.paddedBytes);
}

// The reading path of a data file: length prefix, bytes, decipher, per string.
void BM_DecipherStreamOurs(benchmark::State& state) {
  const Corpus& c = TheCorpus();
  const StringCipher cipher(kKey);
  for (auto _ : state) {
    QBuffer buffer;
    // A new buffer per iteration starts reading at the beginning again.
    buffer.setData(c.stream);
    buffer.open(QIODevice::ReadOnly);
    ByteReader in(&buffer);
    // The stream carries no count of its own, so the loop reads exactly as many strings as the
    // corpus wrote.
    for (int i = 0; i < kStrings; ++i) benchmark::DoNotOptimize(ReadCipherString(in, cipher));
  }
  state.SetBytesProcessed(state.iterations() * c.paddedBytes);
}

void BM_DecipherStreamOpenSslEvp(benchmark::State& state) {
  const Corpus& c = TheCorpus();
  EVP_CIPHER_CTX* ctx = OpenSslContext(false);
  for (auto _ : state) {
    const char* p = c.stream.constData();
    for (int i = 0; i < kStrings; ++i) {
      int32_t length;
      // Copied out, since reading an int32_t through a char pointer would break the aliasing
      // rules.
      std::memcpy(&length, p, 4);
      p += 4;
      // May start uninitialised because the update overwrites all of it. The zero bytes at the end
      // are then chopped: 13 characters in 16 bytes lose 3.
      QByteArray out(length, Qt::Uninitialized);
      int n = 0;
      EVP_CipherUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &n,
                       reinterpret_cast<const unsigned char*>(p), length);
      while (!out.isEmpty() && out.back() == '\0') out.chop(1);
      benchmark::DoNotOptimize(out);
      p += length;
    }
  }
  EVP_CIPHER_CTX_free(ctx);
  state.SetBytesProcessed(state.iterations() * c.paddedBytes);
}

// Leaves the file in place for later runs and makes it again only when it is missing or its size
// differs; the content isn't compared.
void MakeFile() {
  QFile file(QString::fromLatin1(kFileName));
  if (file.exists() && file.size() == kFileSize) return;
  if (!file.open(QIODevice::WriteOnly)) std::abort();
  std::mt19937_64 rng(1);
  // 131,072 numbers of 8 bytes are 1 MiB, so 256 writes give exactly kFileSize. Keep the size a
  // multiple of the chunk, or the file would come out too long and be rebuilt on every call.
  std::vector<uint64_t> chunk(1 << 17);
  for (qint64 done = 0; done < kFileSize; done += qint64(chunk.size()) * 8) {
    for (uint64_t& v : chunk) v = rng();
    file.write(reinterpret_cast<const char*>(chunk.data()), qint64(chunk.size()) * 8);
  }
}

void BM_Md5FileOurs(benchmark::State& state) {
  MakeFile();
  for (auto _ : state) benchmark::DoNotOptimize(TMD5(QString::fromLatin1(kFileName)));
  state.SetBytesProcessed(state.iterations() * kFileSize);
}

void BM_Md5FileOpenSsl(benchmark::State& state) {
  MakeFile();
  for (auto _ : state) {
    // Opening, reading and digesting are all timed, as in the case above, where TMD5 gets just the
    // file name.
    QFile file(QString::fromLatin1(kFileName));
    file.open(QIODevice::ReadOnly);
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_DigestInit_ex(ctx, EVP_md5(), nullptr);
    char block[4096];
    // Ends at 0 for the end of the file and at -1 for a read error.
    for (qint64 got; (got = file.read(block, sizeof block)) > 0;)
      EVP_DigestUpdate(ctx, block, size_t(got));
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_DigestFinal_ex(ctx, digest, &size);
    EVP_MD_CTX_free(ctx);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(state.iterations() * kFileSize);
}

BENCHMARK(BM_EncipherOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncipherOursBlocks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncipherOpenSslEvp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncipherOpenSslBlocks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecipherStreamOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecipherStreamOpenSslEvp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Md5FileOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Md5FileOpenSsl)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's time per iteration for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // The key is the bare function name, without any suffix for options. With repetitions the mean
  // is reported after the single runs and replaces their times. The base class still prints the
  // table.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration || r.aggregate_name == "mean")
        times[r.run_name.function_name] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Says nothing if a filter left out either benchmark. The target is only printed and doesn't
  // affect the exit code.
  auto ratio = [&](const char* ours, const char* theirs, double target) {
    const auto a = reporter.times.find(ours), b = reporter.times.find(theirs);
    if (a == reporter.times.end() || b == reporter.times.end()) return;
    // Both sides handle the same bytes, so throughput is the inverse of time: 100 ms for theirs
    // and 80 ms for ours give 1.25.
    const double r = b->second / a->second;
    std::printf("throughput %s / %s = %.2f (target >= %.2f)\n", ours, theirs, r, target);
  };
  ratio("BM_EncipherOurs", "BM_EncipherOpenSslEvp", 0.8);
  ratio("BM_EncipherOursBlocks", "BM_EncipherOpenSslEvp", 0.8);
  ratio("BM_EncipherOursBlocks", "BM_EncipherOpenSslBlocks", 0.8);
  ratio("BM_DecipherStreamOurs", "BM_DecipherStreamOpenSslEvp", 0.8);
  ratio("BM_Md5FileOurs", "BM_Md5FileOpenSsl", 0.9);
  benchmark::Shutdown();
  return 0;
}
