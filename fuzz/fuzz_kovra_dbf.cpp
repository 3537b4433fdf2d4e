// The DBF Kovra pair on arbitrary bytes (Head.dbf, marker line, Data.dbf): imported as payroll
// and withholding, and answered from a bank return of what the import took in. With
// ORDAL_FUZZ_WRITE_SEEDS=DIR set, a few valid pairs made by the tests' DBF writer go into DIR.
#include <QFile>

#include <vector>

#include "fuzz_answer_support.h"
#include "fuzz_support.h"
#include "kovra_dbf_pair.h"
#include "porting/dbf_reader.h"
#include "porting/kovra_format.h"

namespace {

using namespace ordal;
using namespace ordal::fuzz;

Environment* env = nullptr;

// A pair of `count` details alternating between two payees, two currencies and two amounts.
QByteArray seed(int count) {
  std::vector<testing::KovraDbfPayee> payees;
  for (int i = 0; i < count; ++i)
    payees.push_back({ToGbk(QStringLiteral("张%1").arg(i % 2)), i % 2 ? "05" : "09",
                      QByteArray::number(6222000011110000LL + i % 2),
                      QByteArray::number(10 + i % 2) + ".50"});
  return JoinParts({testing::KovraHeadDbf(count % 2 ? "1" : "0", QByteArray::number(count),
                                          QByteArray::number(10 * count) + ".5"),
                    testing::KovraDataDbf(payees)});
}

void writeSeeds(const QString& folder) {
  for (int count = 0; count < 4; ++count)
    WriteFile(QStringLiteral("%1/pair_%2.bin").arg(folder).arg(count), seed(count));
}

bool import(RecordTable& data, uint8_t kind) {
  KovraFormat opr;
  opr.ProgressDlg = &env->progress;
  opr.KovraForm = kKovraDbf;
  opr.FileName = env->Folder();
  return Import(opr, data, kind);
}

void answer(const RecordTable& data, bool imported, uint32_t pattern) {
  const QString head = env->Path(QStringLiteral("Head_H.dbf"));
  const QString lines = env->Path(QStringLiteral("Data_H.dbf"));
  BankReturn bank;
  if (imported) bank.From(data, pattern);
  KovraFormat opr;
  opr.ProgressDlg = &env->progress;
  opr.KovraForm = kKovraDbf;
  opr.FileName = env->Folder();
  if (!Answer(opr, bank, {head, lines})) return;
  // Each bank record answers one source record at most, and the summary counts the
  // succeeded ones.
  int ok = 0, notOk = 0;
  {
    DbfReader answered(lines);
    const int flag = answered.FieldIndex("KKBZ");
    for (answered.First(); !answered.Eof(); answered.Next()) {
      if (answered.IsDeleted()) continue;
      (answered.FieldText(flag) == "Y" ? ok : notOk)++;
    }
  }
  if (ok > bank.succeeded.RecordCount() || notOk > bank.failed.RecordCount()) std::abort();
  DbfReader summary(head);
  summary.First();
  if (summary.FieldText("YHKHS").toLongLong() != ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  env = &Setup(argc, argv);
  if (const QString seeds = SeedFolder(); !seeds.isEmpty()) writeSeeds(seeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ordal::fuzz::ForgetLastRun();
  const QList<QByteArray> parts = SplitParts(data, size, 2);
  WriteFile(env->Path(QStringLiteral("Head.dbf")), parts[0]);
  WriteFile(env->Path(QStringLiteral("Data.dbf")), parts[1]);
  RecordTable payroll, withholding;
  const bool asPayroll = import(payroll, kPayrollData);
  const bool asWithholding = import(withholding, kWithholdingData);
  answer(asPayroll ? payroll : withholding, asPayroll || asWithholding, PatternOf(data, size));
  return 0;
}
