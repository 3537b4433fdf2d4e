// Writing and reading a payroll data file of a million records, next to what OpenSSL needs to
// decipher the same record bytes and to digest the file. Prints the ratio and the peak memory
// of the read after the table.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <string>

#include "bench_payroll_records.h"
#include "bench_support.h"
#include "config/app_paths.h"
#include "config/settings.h"
#include "config_folder.h"
#include "datafiles/standard_format.h"
#include "records/layouts.h"
#include "records/record_table.h"
#include "registry/agreement_registry.h"
#include "text/gbk.h"

namespace {

using namespace ordal;

constexpr int kRecords = 1000000;
const QByteArray kNumber = "0755123456";
// Exactly eight bytes, the size of a DES key: the OpenSSL case hands the raw pointer to the
// cipher, which reads eight bytes without a length check.
const QByteArray kKey = "Pay$2025";
const char* const kFileName = "/tmp/ordal_bench_standard.agf";

// The config member is constructed before the constructor body runs, so the folder exists by the
// time the agreement is added. The agreement has the number and key that WriteFile uses; the
// reader is given neither.
struct Setup {
  ConfigFolder config;
  Setup() {
    AgreementItem& item = GetCnvList().Add();
    item.Kind = kAgreementPayroll;
    item.SetCurrent(kNumber, kKey);
  }
};

// A function static is built on the first call, after main has made the QCoreApplication, and only
// once however many cases ask for it.
void EnsureSetup() { static Setup setup; }

// Writes the table to kFileName. On failure it returns false with the writer's message in
// *failure; on success *failure is left as it was.
bool WriteFile(RecordTable& table, QString* failure) {
  StandardFormat writer;
  writer.FileName = QString::fromLatin1(kFileName);
  writer.FileKind = kPayrollData;
  writer.PrimaryTable = &table;
  writer.AgreementNo = kNumber;
  writer.AgreementKey = kKey;
  writer.HeaderValues().AddLine("CnvNbr=" + kNumber);
  writer.Write();
  if (writer.Status == kStatusOk) return true;
  *failure = writer.FailMessage;
  return false;
}

// The cases may run in any order: whichever needs the file first writes it.
bool EnsureFile(benchmark::State& state) {
  // Comes before the test for the file, because a read needs the registered agreement even when
  // the file is already there.
  EnsureSetup();
  if (QFile::exists(QString::fromLatin1(kFileName))) return true;
  RecordTable table;
  FillBenchPayroll(table, kRecords);
  QString failure;
  if (WriteFile(table, &failure)) return true;
  state.SkipWithError(failure.toStdString().c_str());
  return false;
}

// The table is filled ahead of the loop, so only the writing is timed. Each iteration writes the
// same path, and the last file stays for the cases that follow.
void BM_WriteStandardFile(benchmark::State& state) {
  EnsureSetup();
  RecordTable table;
  FillBenchPayroll(table, kRecords);
  for (auto _ : state) {
    QString failure;
    if (!WriteFile(table, &failure)) {
      state.SkipWithError(failure.toStdString().c_str());
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

// The highest peak of all reads, in KB. It is global because main prints it after the cases have
// finished; 0 means that no read succeeded.
long g_readPeakKb = 0;

void BM_ReadStandardFile(benchmark::State& state) {
  if (!EnsureFile(state)) return;
  for (auto _ : state) {
    state.PauseTiming();
    // Untimed, and ahead of the table's construction, so that the peak taken below spans the whole
    // read.
    ResetPeak();
    state.ResumeTiming();
    {
      RecordTable table;
      DefineLaiPanTable(table);
      StandardFormat reader;
      reader.FileName = QString::fromLatin1(kFileName);
      reader.FileKind = kPayrollData;
      reader.PrimaryTable = &table;
      reader.Read();
      // The count is checked too: a read that stopped early would otherwise pass for a fast one.
      if (reader.Status != kStatusOk || table.RecordCount() != kRecords) {
        state.SkipWithError(reader.FailMessage.toStdString().c_str());
        // A ranged benchmark loop does not end by itself after SkipWithError.
        break;
      }
      state.PauseTiming();
      g_readPeakKb = std::max(g_readPeakKb, VmHwmKb());
      // Timing resumes before the block closes, so destroying the reader and the table counts
      // towards the read.
      state.ResumeTiming();
    }
  }
  state.counters["peak_MB"] = double(g_readPeakKb) / 1024.0;
  state.SetItemsProcessed(state.iterations() * kRecords);
}

// The enciphered record values of the file, end to end.
QByteArray RecordCipherBytes() {
  QFile file(QString::fromLatin1(kFileName));
  file.open(QIODevice::ReadOnly);
  const QByteArray all = file.readAll();
  const char* p = all.constData() + 12;
  // A string is a four-byte little-endian length followed by its bytes, so a length of 10 moves p
  // by 14.
  auto skipString = [&p] { p += 4 + qFromLittleEndian<qint32>(p); };
  skipString();                                        // agreement number
  skipString();                                        // key field
  const qint32 tables = qFromLittleEndian<qint32>(p);  // T
  // Steps over the count itself and four bytes for each table: 8 bytes for one table.
  p += 4 + 4 * tables;
  skipString();  // layout and header
  QByteArray out;
  out.reserve(all.size());
  // The last 272 bytes are not record values, so the walk stops ahead of them.
  const char* end = all.constData() + all.size() - 272;
  while (p < end) {
    const qint32 n = qFromLittleEndian<qint32>(p);
    // The length prefixes are dropped. ECB deciphers each block independently, so the joined
    // values can go through the cipher in one call.
    out.append(p + 4, n);
    p += 4 + n;
  }
  return out;
}

void BM_OpenSslDecipherAndDigest(benchmark::State& state) {
  if (!EnsureFile(state)) return;
  // OpenSSL 3 keeps single DES in the legacy provider. Loading a provider explicitly turns off the
  // automatic loading of the default one, which MD5 needs, so both are loaded, once per process.
  static OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(nullptr, "legacy");
  static OSSL_PROVIDER* standard = OSSL_PROVIDER_load(nullptr, "default");
  (void)legacy;
  (void)standard;
  const QByteArray cipher = RecordCipherBytes();
  QByteArray plain(cipher.size() + 16, Qt::Uninitialized);
  for (auto _ : state) {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    // The final 0 selects deciphering; ECB takes no IV.
    EVP_CipherInit_ex(ctx, EVP_des_ecb(), nullptr,
                      reinterpret_cast<const unsigned char*>(kKey.constData()), nullptr, 0);
    // With padding on, the update would hold back the last block for a final call; without it,
    // whole blocks all come out of the update.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    int n = 0;
    EVP_CipherUpdate(ctx, reinterpret_cast<unsigned char*>(plain.data()), &n,
                     reinterpret_cast<const unsigned char*>(cipher.constData()),
                     int(cipher.size()));
    EVP_CIPHER_CTX_free(ctx);
    benchmark::DoNotOptimize(plain.data());

    // The file is read again here, in small blocks, so the baseline includes the reading as well
    // as the digest.
    QFile file(QString::fromLatin1(kFileName));
    file.open(QIODevice::ReadOnly);
    EVP_MD_CTX* md = EVP_MD_CTX_new();
    EVP_DigestInit_ex(md, EVP_md5(), nullptr);
    char block[4096];
    for (qint64 got; (got = file.read(block, sizeof block)) > 0;)
      EVP_DigestUpdate(md, block, size_t(got));
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_DigestFinal_ex(md, digest, &size);
    EVP_MD_CTX_free(md);
    benchmark::DoNotOptimize(digest);
  }
  state.counters["cipher_MB"] = double(cipher.size()) / (1024.0 * 1024.0);
  state.counters["file_MB"] = double(QFile(QString::fromLatin1(kFileName)).size()) / 1048576.0;
}

// The library runs cases in the order registered, so an unfiltered run writes the file first. The
// iteration counts are fixed because one pass handles a million records.
BENCHMARK(BM_WriteStandardFile)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ReadStandardFile)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenSslDecipherAndDigest)->Unit(benchmark::kMillisecond)->Iterations(3);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // Keyed by the bare function name, without the iterations suffix, so main can look the cases
    // up. With repetitions the mean is reported after the single runs and replaces their times;
    // other aggregates are ignored.
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration || r.aggregate_name == "mean")
        times[r.run_name.function_name] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto ours = reporter.times.find("BM_ReadStandardFile");
  const auto theirs = reporter.times.find("BM_OpenSslDecipherAndDigest");
  // A command-line filter may leave out either case, and then there is no ratio. Both times are in
  // milliseconds, so they divide directly: 900 against 600 gives 1.50.
  if (ours != reporter.times.end() && theirs != reporter.times.end())
    std::printf("read / (OpenSSL DES-ECB + MD5) = %.2f (target <= 1.50)\n",
                ours->second / theirs->second);
  if (g_readPeakKb > 0)
    std::printf("peak memory of the read (VmHWM) = %.1f MB (target <= 150)\n",
                double(g_readPeakKb) / 1024.0);
  benchmark::Shutdown();
  // EnsureFile accepts a file that already exists, so removing it makes the next run write its
  // own.
  QFile::remove(QString::fromLatin1(kFileName));
  return 0;
}
