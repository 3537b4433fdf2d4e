// The variable-length Kovra pair on arbitrary bytes (Head.txt, marker line, Data.txt): imported
// as payroll and withholding, and answered from a bank return of what the import took in.
// Every line's values come back unchanged from joining and splitting them again.
#include <QFile>

#include "fuzz_answer_support.h"
#include "fuzz_support.h"
#include "porting/kovra_format.h"
#include "porting/kovra_line.h"
#include "porting/text_lines.h"

namespace {

using namespace ordal;
using namespace ordal::fuzz;

Environment* env = nullptr;

bool import(RecordTable& data, uint8_t kind) {
  KovraFormat opr;
  opr.ProgressDlg = &env->progress;
  opr.KovraForm = kKovraVariable;
  opr.FileName = env->Folder();
  return Import(opr, data, kind);
}

void checkLines(const QByteArray& text) {
  TextLines lines(text);
  while (!lines.AtEnd()) {
    const QList<QByteArray> values = SplitKovraLine(lines.Next());
    // One empty value joins to an empty line, which holds none: no record line is like that.
    if (values == QList<QByteArray>{QByteArray()}) continue;
    if (SplitKovraLine(JoinKovraLine(values)) != values) std::abort();
  }
}

void answer(const RecordTable& data, bool imported, uint32_t pattern) {
  const QString head = env->Path(QStringLiteral("Head_H.txt"));
  const QString lines = env->Path(QStringLiteral("Data_H.txt"));
  BankReturn bank;
  if (imported) bank.From(data, pattern);
  KovraFormat opr;
  opr.ProgressDlg = &env->progress;
  opr.KovraForm = kKovraVariable;
  opr.FileName = env->Folder();
  if (!Answer(opr, bank, {head, lines})) return;
  const QByteArray answered = ReadFile(lines);
  const QByteArray summary = ReadFile(head);
  if (summary == ReadFile(env->Path(QStringLiteral("Head.txt"))) &&
      answered == ReadFile(env->Path(QStringLiteral("Data.txt"))))
    return;  // no records announced: plain copies
  int ok = 0, notOk = 0;
  TextLines all(answered);
  while (!all.AtEnd()) {
    const QByteArrayView line = all.Next();
    if (IsBlank(line)) continue;
    const QList<QByteArray> values = SplitKovraLine(line);
    if (values.size() < 6) std::abort();
    (values[5] == "Y" ? ok : notOk)++;
  }
  if (ok > bank.succeeded.RecordCount() || notOk > bank.failed.RecordCount()) std::abort();
  const QList<QByteArray> values = SplitKovraLine(TextLines(summary).Next());
  if (values.size() < 12 || values[8].toLongLong() != ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  env = &Setup(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ordal::fuzz::ForgetLastRun();
  const QList<QByteArray> parts = SplitParts(data, size, 2);
  WriteFile(env->Path(QStringLiteral("Head.txt")), parts[0]);
  WriteFile(env->Path(QStringLiteral("Data.txt")), parts[1]);
  checkLines(parts[0]);
  checkLines(parts[1]);
  RecordTable payroll, withholding;
  const bool asPayroll = import(payroll, kPayrollData);
  const bool asWithholding = import(withholding, kWithholdingData);
  answer(asPayroll ? payroll : withholding, asPayroll || asWithholding, PatternOf(data, size));
  return 0;
}
