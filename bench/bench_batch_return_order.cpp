// Re-ordering a batch return of 200,000 records by its data file (target: well under a second).
//
//   BM_MatchOnly  the matching of tables already in memory, return records shuffled, one in
//                 ten failed, some pairs twice
//   BM_FullRun    BatchReturnOrder::Run: read both standard files, match, write the new one
//   BM_OpenSslSameCrypto  the floor: OpenSSL's DES-ECB over the same bytes on one core

#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "bench_support.h"
#include "config/app_paths.h"
#include "config/settings.h"
#include "config_folder.h"
#include "datafiles/batch_return_matcher.h"
#include "datafiles/batch_return_order.h"
#include "datafiles/standard_format.h"
#include "feedback/scripted_progress.h"
#include "records/layouts.h"
#include "records/record_table.h"
#include "text/gbk.h"

namespace {

using namespace ordal;

constexpr int kRecords = 200000;

struct Tables {
  RecordTable data, succeeded, failed;
};

// Data records; every 50th repeats the pair before it, as a person listed twice.
std::unique_ptr<Tables> makeTables() {
  auto t = std::make_unique<Tables>();
  DefineBatchLaiPanTable(t->data);
  // The flag picks the succeeded or the failed layout. Column 4, the reason, is filled only for
  // failed records.
  DefineBatchHuiPanTable(t->succeeded, true);
  DefineBatchHuiPanTable(t->failed, false);
  const QByteArray surname = ToGbk(QStringLiteral("张"));
  std::vector<std::pair<QByteArray, QByteArray>> pairs;
  pairs.reserve(kRecords);
  for (int i = 0; i < kRecords; ++i) {
    // The first repeat comes at i = 49 and copies pair 48, so back() never meets an empty vector.
    if (i % 50 == 49) {
      pairs.push_back(pairs.back());
      continue;
    }
    // Names recur after 7,919 records but certificates don't: i = 10000 gives the name number 2081
    // and the certificate 440301199010010000. Apart from the deliberate repeats, a pair is
    // therefore found once.
    pairs.emplace_back(surname + QByteArray::number(i % 7919),
                       QByteArray("4403011990") + QByteArray::number(10000000 + i));
  }
  const int nam = t->data.FieldIndex("XCLTNAM"), ctf = t->data.FieldIndex("XCTFIDC");
  for (const auto& [name, certificate] : pairs) {
    t->data.Append();
    t->data.SetAsText(nam, name);
    t->data.SetAsText(ctf, certificate);
    t->data.SetAsText(t->data.FieldIndex("XCLTGND"), "M");
    t->data.Post();
  }
  std::vector<int> order(kRecords);
  for (int i = 0; i < kRecords; ++i) order[i] = i;
  std::mt19937 random(20090315);
  // The seed is fixed, so runs of the same build match the same shuffled order. Another standard
  // library may shuffle differently.
  std::shuffle(order.begin(), order.end(), random);
  for (int i : order) {
    // Indexes ending in 3 fail, which makes 20,000 failed and 180,000 succeeded records. The
    // repeated pairs have indexes ending in 8 and 9, so both halves of each land in the succeeded
    // table.
    RecordTable& target = (i % 10 == 3) ? t->failed : t->succeeded;
    target.Append();
    target.SetAsText(0, pairs[i].first);
    target.SetAsText(1, pairs[i].second);
    // The account and the next column carry the original index, which tells the two records of a
    // repeated pair apart.
    target.SetAsText(2, "62258801" + QByteArray::number(i));
    target.SetAsText(3, "P" + QByteArray::number(i));
    if (&target == &t->failed) target.SetAsText(4, ToGbk(QStringLiteral("证件号码有误")));
    target.Post();
  }
  return t;
}

void BM_MatchOnly(benchmark::State& state) {
  // Static, because the library calls this function several times while it looks for a fitting
  // iteration count; the tables are built only for the first call. The matcher gets them again in
  // each iteration.
  static std::unique_ptr<Tables> t = makeTables();
  ScriptedProgress progress;
  for (auto _ : state) {
    RecordTable newSucceeded, newFailed;
    DefineBatchHuiPanTable(newSucceeded, true);
    DefineBatchHuiPanTable(newFailed, false);
    BatchReturnMatcher matcher(t->data, t->succeeded, t->failed);
    // Every return record must come out in one of the two new tables, so a total other than
    // 200,000 counts as a failure even when the status is good.
    if (matcher.Match(newSucceeded, newFailed, progress) != kStatusOk ||
        newSucceeded.RecordCount() + newFailed.RecordCount() != kRecords)
      state.SkipWithError("matching failed");
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_MatchOnly)->Unit(benchmark::kMillisecond);

// The secondary table may be null, as for the data file. Only a return file gets the header lines.
void writeFile(const QString& path, uint8_t kind, RecordTable* primary, RecordTable* secondary) {
  StandardFormat w;
  w.FileName = path;
  w.FileKind = kind;
  w.PrimaryTable = primary;
  w.SecondaryTable = secondary;
  if (kind == kBatchReturn) {
    w.HeaderValues().AddLine("CnvNbr=0755000123");
    w.HeaderValues().AddLine("BthNbr=B0001");
    w.HeaderValues().AddLine("OpnDat=39887");
  }
  w.Write();
  if (w.Status != kStatusOk) std::fprintf(stderr, "write failed\n");
}

// The data and return files, written once for every case in whatever order they run.
struct Files {
  ConfigFolder dir;
  BatchReturnOrderPaths paths;
  // The paths are filled by position: data file, return file, new return file. Only the first two
  // are written here; the third appears when a BatchReturnOrder runs.
  Files() {
    paths = {dir.filePath(QStringLiteral("data.btk")), dir.filePath(QStringLiteral("0601.bth")),
             dir.filePath(QStringLiteral("0601_1.bth"))};
    std::unique_ptr<Tables> t = makeTables();
    writeFile(paths.DataFile, kBatchData, &t->data, nullptr);
    writeFile(paths.ReturnFile, kBatchReturn, &t->succeeded, &t->failed);
  }
};

Files& files() {
  static Files f;
  return f;
}

void BM_FullRun(benchmark::State& state) {
  const BatchReturnOrderPaths paths = files().paths;
  for (auto _ : state) {
    // Run gets its paths through this callback. The lambda holds paths by reference, so paths must
    // outlive order. Each iteration writes to the same new file name.
    BatchReturnOrder order([&paths]() { return std::optional(paths); });
    order.Run();
    if (order.Status != kStatusOk) {
      state.SkipWithError(order.FailMessage.toStdString().c_str());
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_FullRun)->Unit(benchmark::kMillisecond)->Iterations(3);

// The enciphered record values of a standard file with `tables` tables, end to end.
QByteArray recordCipherBytes(const QString& name) {
  // Steps over the parts ahead of the records, then collects each value without its length prefix.
  // It goes by the lengths stored in the file, so it expects a complete file as written above. An
  // unopened file gives an empty result, which the caller reports as missing.
  QFile file(name);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray all = file.readAll();
  const char* p = all.constData() + 12;
  // A 4-byte little-endian length and that many bytes: a length of 16 moves p on by 20.
  auto skipString = [&p] { p += 4 + qFromLittleEndian<qint32>(p); };
  skipString();  // agreement number
  skipString();  // key field
  // A count followed by that many 4-byte numbers, so a count of 2 moves p on by 12.
  p += 4 + 4 * qFromLittleEndian<qint32>(p);
  skipString();  // layout and header
  QByteArray out;
  // The last 272 bytes don't belong to the record values and are left out.
  const char* end = all.constData() + all.size() - 272;
  while (p < end) {
    const qint32 n = qFromLittleEndian<qint32>(p);
    out.append(p + 4, n);
    p += 4 + n;
  }
  return out;
}

// The floor: OpenSSL deciphering the values of both files read and enciphering as many bytes
// as the new return file holds, on one core.
void BM_OpenSslSameCrypto(benchmark::State& state) {
  // OpenSSL 3 keeps single DES in the legacy provider. Loading a provider explicitly stops the
  // automatic loading of the default one, so both are loaded. The statics do this once per
  // process.
  static OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(nullptr, "legacy");
  static OSSL_PROVIDER* standard = OSSL_PROVIDER_load(nullptr, "default");
  (void)legacy;
  (void)standard;
  const BatchReturnOrderPaths paths = files().paths;
  // The new file is there if BM_FullRun came first. When a filter runs this case alone, it is made
  // here, outside the timed loop.
  if (!QFile::exists(paths.NewReturnFile)) {
    BatchReturnOrder order([&paths]() { return std::optional(paths); });
    order.Run();
  }
  const QByteArray read = recordCipherBytes(paths.DataFile) + recordCipherBytes(paths.ReturnFile);
  const QByteArray written = recordCipherBytes(paths.NewReturnFile);
  if (read.isEmpty() || written.isEmpty()) {
    state.SkipWithError("the files are missing");
    return;
  }
  // Cut or filled with zero bytes to exactly 8, the number EVP reads through the bare pointer.
  const QByteArray key = Settings::StandardKey().leftJustified(8, '\0', true);
  QByteArray out(std::max(read.size(), written.size()) + 16, Qt::Uninitialized);
  // Pass 0 to decipher and 1 to encipher. The bytes of the new file are already enciphered, but
  // enciphering them again costs the same, since the work of DES doesn't depend on the data.
  auto run = [&](const QByteArray& in, int encrypt) {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_CipherInit_ex(ctx, EVP_des_ecb(), nullptr,
                      reinterpret_cast<const unsigned char*>(key.constData()), nullptr, encrypt);
    // Without padding, whole blocks come out of the update at once, so no final call is needed.
    // With it, deciphering would hold back the last block.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    int n = 0;
    EVP_CipherUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &n,
                     reinterpret_cast<const unsigned char*>(in.constData()), int(in.size()));
    EVP_CIPHER_CTX_free(ctx);
    benchmark::DoNotOptimize(out.data());
  };
  for (auto _ : state) {
    run(read, 0);
    run(written, 1);
  }
  state.counters["read_MB"] = double(read.size()) / 1048576.0;
  state.counters["written_MB"] = double(written.size()) / 1048576.0;
}
BENCHMARK(BM_OpenSslSameCrypto)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return ordal::RunBenchmarks(argc, argv); }
