// Shekou Communications tables on arbitrary bytes: the input is the data table quelm.dbf,
// imported as payroll and withholding, then answered from a bank return of what the import
// took in. The answer writes each source account once at most. With ORDAL_FUZZ_WRITE_SEEDS=DIR
// set, a few valid tables made by the table writer go into DIR.
#include <QFile>

#include <algorithm>

#include "fuzz_answer_support.h"
#include "fuzz_support.h"
#include "porting/dbf_reader.h"
#include "porting/dbf_writer.h"
#include "porting/shekou_format.h"

namespace {

using namespace ordal;
using namespace ordal::fuzz;

// Set once in LLVMFuzzerInitialize, before the first input, and read by the helpers below. The
// files in its folder link the steps: each input becomes quelm.dbf, both imports read that table,
// and answer compares what landed in STK1.dbf and STK2.dbf with the accounts still in it.
Environment* env = nullptr;

void writeSeeds(const QString& folder) {
  static const char* const accounts[] = {"1234567801", "622588010000000012", "6225880100001111",
                                         "955880001"};
  // The counts 0 to 3 include a table without records. With count 2 the amounts are 0.25 and
  // 100.25.
  for (int count = 0; count < 4; ++count) {
    const QString file = QStringLiteral("%1/quelm_%2.dbf").arg(folder).arg(count);
    DbfWriter w(file, {{"CO_NO", 'C', 8, 0},
                       {"CO_ACNO", 'C', 25, 0},
                       {"CO_FMAUNT", 'F', 13, 2},
                       {"FEE_DATE", 'C', 8, 0},
                       {"CO_CKST", 'C', 1, 0}});
    for (int i = 0; i < count; ++i) {
      w.SetField("CO_NO", ToGbk(QStringLiteral("李%1").arg(i)));
      w.SetField("CO_ACNO", accounts[i]);
      w.SetField("CO_FMAUNT", QByteArray::number(100 * i) + ".25");
      w.SetField("FEE_DATE", "20240131");
      w.Append();
    }
    w.Commit();
  }
}

bool import(RecordTable& data, uint8_t kind) {
  ShekouFormat opr;
  opr.ProgressDlg = &env->progress;
  opr.FileName = env->Path(QStringLiteral("quelm.dbf"));
  return Import(opr, data, kind);
}

QList<QByteArray> accountsOf(const QString& file) {
  QList<QByteArray> accounts;
  // A missing file counts as one without accounts, so answer can add up both files even if just
  // one exists.
  if (!QFile::exists(file)) return accounts;
  DbfReader table(file);
  const int field = table.FieldIndex("CO_ACNO");
  // Deleted records are left out on both sides: they add nothing to the written count, and a
  // deleted source record cannot account for a written one.
  for (table.First(); !table.Eof(); table.Next())
    if (!table.IsDeleted()) accounts.append(table.FieldText(field));
  return accounts;
}

void answer(const RecordTable& data, bool imported, uint32_t pattern) {
  const QString succeededFile = env->Path(QStringLiteral("STK1.dbf"));
  const QString failedFile = env->Path(QStringLiteral("STK2.dbf"));
  BankReturn bank;
  if (imported) bank.From(data, pattern);
  ShekouFormat opr;
  opr.ProgressDlg = &env->progress;
  opr.FileName = succeededFile;
  opr.SecondFileName = failedFile;
  if (!Answer(opr, bank, {succeededFile, failedFile})) return;
  QList<QByteArray> written = accountsOf(succeededFile) + accountsOf(failedFile);
  // Just the total is compared, not the split: two succeeded and one failed record need three
  // written rows across both files.
  if (written.size() != bank.succeeded.RecordCount() + bank.failed.RecordCount()) std::abort();
  // Each source account is written once at most.
  QList<QByteArray> source = accountsOf(env->Path(QStringLiteral("quelm.dbf")));
  for (const QByteArray& account : written) {
    // Blank accounts are counted above but have no source row to be matched with.
    if (account.isEmpty()) continue;
    const qsizetype at = source.indexOf(account);
    if (at < 0) std::abort();
    // Using up the match makes duplicates count: a source of A, A, B allows A twice, and a third A
    // finds nothing and aborts.
    source.removeAt(at);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  env = &Setup(argc, argv);
  if (const QString seeds = SeedFolder(); !seeds.isEmpty()) writeSeeds(seeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ordal::fuzz::ForgetLastRun();
  WriteFile(env->Path(QStringLiteral("quelm.dbf")),
            QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
  RecordTable payroll, withholding;
  // Both imports run for every input; folding them into the || below would skip withholding
  // whenever payroll succeeds.
  const bool asPayroll = import(payroll, kPayrollData);
  const bool asWithholding = import(withholding, kWithholdingData);
  answer(asPayroll ? payroll : withholding, asPayroll || asWithholding, PatternOf(data, size));
  return 0;
}
