// The whole-batch check of a million payroll records (every rule, the repeats, the median)
// with the comparison against another million-record file, next to its floor: opening the
// two files. And the payee history of a million entries answering the check of 10,000
// records, next to 10,000 plain indexed look-ups in the same database.
#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <benchmark/benchmark.h>

#include <random>

#include "bench_support.h"
#include "checks/batch_check.h"
#include "checks/batch_check_result.h"
#include "checks/batch_comparison.h"
#include "checks/history_check.h"
#include "config/app_paths.h"
#include "config/settings.h"
#include "config_folder.h"
#include "datafiles/standard_format.h"
#include "history/payee_database.h"
#include "records/layouts.h"
#include "records/record_table.h"
#include "registry/agreement_registry.h"
#include "text/gbk.h"

namespace {

using namespace ordal;

constexpr int kRecords = 1000000;
constexpr int kHistoryBatches = 12;
// The division gives 83,333 and the added one makes 83,334, so the twelve batches hold 12 x 83,334
// = 1,000,008 entries and never fall short of kRecords.
constexpr int kHistoryPayees = kRecords / kHistoryBatches + 1;  // 12 months: 1,000,012 entries
constexpr int kChecked = 10000;
const QByteArray kNumber = "0755123456";
const QByteArray kKey = "Pay$2025";

// One family name and one given name, with a second given name for about a third of the calls.
// Both lists must be non-empty, because the draw is taken modulo their sizes.
QByteArray nameOf(std::mt19937& rng, const QList<QByteArray>& families,
                  const QList<QByteArray>& givens) {
  QByteArray name = families[int(rng() % families.size())] + givens[int(rng() % givens.size())];
  if (rng() % 3 == 0) name += givens[int(rng() % givens.size())];
  return name;
}

// Last month, and this month with its changes: 1 % new payees, 1 % changed accounts, 5 %
// changed amounts and 1,000 repeated records.
void FillBatches(RecordTable& earlier, RecordTable& current) {
  static const char* const family[] = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "周", "吴"};
  static const char* const given[] = {"伟", "芳", "娜", "秀英", "敏", "静", "丽", "强", "磊", "军"};
  QList<QByteArray> families, givens;
  for (const char* f : family) families.append(ToGbk(QString::fromUtf8(f)));
  for (const char* g : given) givens.append(ToGbk(QString::fromUtf8(g)));
  const QByteArray salary = ToGbk(QStringLiteral("工资"));
  const QByteArray newcomer = ToGbk(QStringLiteral("新"));
  // The fixed seed makes every run of a build check the same records.
  std::mt19937 rng(20261231);
  DefineLaiPanTable(earlier);
  DefineLaiPanTable(current);
  for (int i = 0; i < kRecords; ++i) {
    const QByteArray name = nameOf(rng, families, givens);
    // Six digits and thirteen more give a 19-digit account, for example 6225881000000000007 for i
    // = 7. It differs for each i, so an account comes twice in this month only through the repeat
    // below.
    const QByteArray account = "622588" + QByteArray::number(qulonglong(1000000000000ULL + i));
    const QByteArray amount = QByteArray::number(3000 + rng() % 30000) + ".50";
    earlier.Append();
    earlier.SetAsText(0, name);
    earlier.SetAsText(1, account);
    earlier.SetAsText(2, amount);
    earlier.SetAsText(4, salary);
    earlier.Post();
    // One roll from 0 to 99 picks at most one change per record: 0 gives a new name, 1 a longer
    // account, 95 to 99 another amount, and the rest stay as last month.
    const unsigned roll = rng() % 100;
    current.Append();
    // No given name ends in the newcomer character, so the new name can't equal last month's by
    // chance.
    current.SetAsText(0, roll == 0 ? nameOf(rng, families, givens) + newcomer : name);
    current.SetAsText(1, roll == 1 ? account + "9" : account);
    // Last month's amounts end at 32999.50 and these start at 40000, so a changed amount is a real
    // change each time.
    current.SetAsText(2, roll >= 95 ? QByteArray::number(40000 + rng() % 10000) : amount);
    current.SetAsText(4, salary);
    current.Post();
    // At i = 0, 1000, 2000 and so on, a second record with last month's values follows. The ++i
    // then skips the next index, so this month still ends at exactly 1,000,000 records, while last
    // month gets none for the skipped index and holds 999,000.
    if (i % 1000 == 0 && current.RecordCount() < kRecords) {
      current.Append();
      current.SetAsText(0, name);
      current.SetAsText(1, account);
      current.SetAsText(2, amount);
      current.SetAsText(4, salary);
      current.Post();
      ++i;
    }
  }
}

// The agreement number goes in twice, as AgreementNo and as a header line. The writer keeps a
// pointer to the table, so the table must live until Write returns.
void WriteFile(RecordTable& table, const QString& name) {
  StandardFormat writer;
  writer.FileName = name;
  writer.FileKind = kPayrollData;
  writer.PrimaryTable = &table;
  writer.AgreementNo = kNumber;
  writer.AgreementKey = kKey;
  writer.HeaderValues().AddLine("CnvNbr=" + kNumber);
  writer.Write();
}

// Registers the agreement with the number and key that WriteFile uses, then writes both files. The
// two tables are local to the constructor, so their memory is given back before anything is timed.
struct Setup {
  ConfigFolder config;
  QString earlierFile, currentFile;
  Setup() {
    AgreementItem& item = GetCnvList().Add();
    item.Kind = kAgreementPayroll;
    item.SetCurrent(kNumber, kKey);
    earlierFile = config.filePath(QStringLiteral("earlier.agf"));
    currentFile = config.filePath(QStringLiteral("current.agf"));
    RecordTable earlier, current;
    FillBatches(earlier, current);
    WriteFile(earlier, earlierFile);
    WriteFile(current, currentFile);
  }
};

// Built at the first call and shared by both file benchmarks. Callers fetch it before their timed
// loop, so the writing doesn't count.
Setup& TheSetup() {
  static Setup setup;
  return setup;
}

bool Open(const QString& file, RecordTable& table) {
  DefineLaiPanTable(table);
  StandardFormat reader;
  reader.FileName = file;
  reader.FileKind = kPayrollData;
  reader.PrimaryTable = &table;
  reader.Read();
  return reader.Status == kStatusOk;
}

void BM_OpenTwoFiles(benchmark::State& state) {
  Setup& s = TheSetup();
  for (auto _ : state) {
    // The tables live inside the loop, so defining, filling and freeing them all belong to the
    // measured time.
    RecordTable earlier, current;
    if (!Open(s.earlierFile, earlier) || !Open(s.currentFile, current))
      state.SkipWithError("cannot read");
    benchmark::DoNotOptimize(current.RecordCount());
  }
  state.SetItemsProcessed(state.iterations() * 2 * kRecords);
}

void BM_CheckAndCompare(benchmark::State& state) {
  Setup& s = TheSetup();
  // Opened once ahead of the loop, which leaves only the check and the comparison in the measured
  // time.
  RecordTable earlier, current;
  if (!Open(s.earlierFile, earlier) || !Open(s.currentFile, current)) {
    state.SkipWithError("cannot read");
    return;
  }
  size_t problems = 0, changes = 0;
  for (auto _ : state) {
    // Options, result and comparison are new in each iteration, so nothing carries over from the
    // one before. The counters below show the counts of the last iteration.
    BatchCheckOptions options;
    options.kind = 0;
    const BatchCheckResult result = BatchCheck::Run(current, options);
    BatchComparison comparison;
    comparison.Compare(earlier, current);
    problems = result.report.Problems().size();
    changes = comparison.Changes().size();
  }
  state.counters["problems"] = double(problems);
  state.counters["changes"] = double(changes);
  state.SetItemsProcessed(state.iterations() * kRecords);
}

// A history of twelve months of a million entries in all.
struct HistorySetup {
  // Members are destroyed in reverse order: db goes first, and only then does dir remove the
  // folder holding its file. Keep dir declared above db.
  QTemporaryDir dir;
  std::unique_ptr<PayeeDatabase> db;
  RecordTable checked;
  HistorySetup() {
    db = std::make_unique<PayeeDatabase>(dir.filePath(QStringLiteral("payees.db")));
    std::mt19937 rng(7);
    for (int month = 1; month <= kHistoryBatches; ++month) {
      PayeeBatch batch;
      batch.agreement = kNumber;
      // Two digits with a leading zero, so month 3 becomes 202603.
      batch.period = QStringLiteral("2026%1").arg(month, 2, 10, QChar(u'0'));
      batch.file = dir.filePath(QStringLiteral("m%1.agf").arg(month));
      batch.payees.reserve(kHistoryPayees);
      // Every month lists the same payees with the same accounts, so an account of the history
      // occurs twelve times, once per batch.
      for (int i = 0; i < kHistoryPayees; ++i)
        batch.payees.push_back({"N" + QByteArray::number(i),
                                "622588" + QByteArray::number(1000000000000LL + i),
                                Currency::FromUnits(5000)});
      db->Add(batch);
    }
    // This month: 10,000 payees, 1 % with another account, 1 % with another name.
    DefineLaiPanTable(checked);
    // In each hundred records, the one with remainder 0 gets another account and the one with
    // remainder 1 another name, 100 of each in all. Moving the account by 5,000,000 takes it past
    // the 83,334 known ones, so it can't hit another payee's account.
    for (int i = 0; i < kChecked; ++i) {
      const int who = int(rng() % kHistoryPayees);
      checked.Append();
      checked.SetAsText(0, (i % 100 == 1 ? "M" : "N") + QByteArray::number(who));
      checked.SetAsText(
          1, "622588" + QByteArray::number(1000000000000LL + who + (i % 100 == 0 ? 5000000 : 0)));
      checked.SetAsText(2, "5000");
      checked.Post();
    }
  }
};

HistorySetup& TheHistory() {
  static HistorySetup setup;
  return setup;
}

void BM_HistoryCheck10k(benchmark::State& state) {
  HistorySetup& h = TheHistory();
  size_t warnings = 0;
  for (auto _ : state) {
    // A new report per iteration, otherwise the warnings would add up over the iterations.
    ImportReport report;
    HistoryCheck(h.checked, *h.db).Run(kNumber, QString(), report);
    warnings = report.Problems().size();
  }
  state.counters["entries"] = double(h.db->EntryCount());
  state.counters["warnings"] = double(warnings);
}

// The floor: one indexed look-up per account of the batch, nothing else.
void BM_HistoryFloorPointLookups(benchmark::State& state) {
  HistorySetup& h = TheHistory();
  // A named connection of its own to the file that h.db also uses, leaving the default connection
  // alone.
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("floor"));
  db.setDatabaseName(h.dir.filePath(QStringLiteral("payees.db")));
  db.open();
  {
    // The query sits in an inner block so that it is gone before db.close(); Qt wants no live
    // query on a connection being closed.
    QSqlQuery q(db);
    // Prepared once, so parsing the statement isn't part of the floor. LIMIT 1 stops at the first
    // of the monthly entries for an account.
    q.prepare(
        QStringLiteral("SELECT name FROM entries WHERE agreement = ? AND account = ? LIMIT 1"));
    for (auto _ : state) {
      int found = 0;
      for (int row = 0; row < h.checked.RecordCount(); ++row) {
        q.bindValue(0, kNumber);
        q.bindValue(1, h.checked.TextAt(row, 1));
        q.exec();
        // Fetching the row makes SQLite finish the look-up, and the sum keeps the result in use.
        found += q.next() ? 1 : 0;
      }
      benchmark::DoNotOptimize(found);
    }
  }
  db.close();
}

BENCHMARK(BM_OpenTwoFiles)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_CheckAndCompare)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_HistoryCheck10k)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_HistoryFloorPointLookups)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) { return ordal::RunBenchmarks(argc, argv); }
