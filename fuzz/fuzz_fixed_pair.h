// A fixed-width summary/detail pair (Kovra or Shenzhen Mobile) from one input: summary, marker,
// detail. Imported as payroll and as withholding, then answered from a bank return of what
// the import took in (or from an empty one when it took nothing).
#pragma once

#include <QFile>

#include "fuzz_answer_support.h"
#include "fuzz_support.h"
#include "porting/kovra_format.h"

namespace ordal::fuzz {

template <class Opr>
struct FixedPairRun {
  Environment* env;
  KovraDetailLayout layout;

  QString summary() const { return env->Path(QStringLiteral("PAY.ttl")); }
  QString detail() const { return env->Path(QStringLiteral("PAY.dat")); }
  QString answerSummary() const { return env->Path(QStringLiteral("PAY_H.ttl")); }
  QString answerDetail() const { return env->Path(QStringLiteral("PAY_H.dat")); }

  bool import(RecordTable& data, uint8_t kind) const {
    Opr opr;
    opr.ProgressDlg = &env->progress;
    opr.FileName = summary();
    if (!Import(opr, data, kind)) return false;
    Currency sum;
    for (int r = 0; r < data.RecordCount(); ++r)
      sum = sum + data.CurrencyAt(r, data.FieldIndex("xTrxAmt"));
    if (sum != opr.AmountTotal) std::abort();
    return true;
  }

  void answer(const RecordTable& data, bool imported, uint32_t pattern) const {
    BankReturn bank;
    if (imported) bank.From(data, pattern);
    Opr opr;
    opr.ProgressDlg = &env->progress;
    opr.FileName = summary();
    if (!Answer(opr, bank, {answerSummary(), answerDetail()})) return;
    const QByteArray head = ReadFile(answerSummary());
    const QByteArray lines = ReadFile(answerDetail());
    // A summary that announces no records is answered by plain copies.
    if (head == ReadFile(summary()) && lines == ReadFile(detail())) return;
    if (head.size() != 91) std::abort();
    // Every succeeded line was answered by its own succeeded bank record, and the summary
    // counts exactly those.
    int answeredOk = 0, answeredFailed = 0;
    for (const QByteArray& line : lines.split('\n')) {
      if (line.isEmpty()) continue;
      if (line.size() != layout.Length + 1) std::abort();  // the record and its CR
      (line[layout.FlagAt] == 'Y' ? answeredOk : answeredFailed)++;
    }
    if (answeredOk > bank.succeeded.RecordCount() || answeredFailed > bank.failed.RecordCount())
      std::abort();
    if (head.mid(45, 8).toLongLong() != answeredOk) std::abort();
  }

  void Run(const uint8_t* data, size_t size) const {
    const QList<QByteArray> parts = SplitParts(data, size, 2);
    WriteFile(summary(), parts[0]);
    WriteFile(detail(), parts[1]);
    RecordTable payroll, withholding;
    const bool asPayroll = import(payroll, kPayrollData);
    const bool asWithholding = import(withholding, kWithholdingData);
    answer(asPayroll ? payroll : withholding, asPayroll || asWithholding, PatternOf(data, size));
  }
};

}  // namespace ordal::fuzz
