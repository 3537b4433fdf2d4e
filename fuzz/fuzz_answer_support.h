// The answer targets' common part: a bank return made from what an import took in, and the
// rules every answer keeps whatever its source holds.
#pragma once

#include <QByteArray>
#include <QFileInfo>
#include <QList>
#include <QString>

#include <cstdint>
#include <cstdlib>

#include "records/currency.h"
#include "records/layouts.h"
#include "records/record_table.h"
#include "text/gbk.h"

namespace ordal::fuzz {

// The bank's return of imported records: record i succeeded or failed as bit i of `pattern`
// tells, the succeeded ones listed from last to first, so that the answer must search.
struct BankReturn {
  RecordTable succeeded, failed;

  BankReturn() {
    DefineHuiPanTable(succeeded, true);
    DefineHuiPanTable(failed, false);
  }

  void From(const RecordTable& data, uint32_t pattern) {
    const int name = data.FieldIndex("xEacNam"), account = data.FieldIndex("xEacNbr");
    const int amount = data.FieldIndex("xTrxAmt");
    static const char* const errors[] = {"余额不足(E000003)", "(E000014)", "", "E"};
    for (int i = data.RecordCount() - 1; i >= 0; --i) {
      const bool ok = ((pattern >> (i % 32)) & 1u) == 0;
      RecordTable& t = ok ? succeeded : failed;
      t.Append();
      t.SetAsText(t.FieldIndex("zEacNam"), data.TextAt(i, name));
      t.SetAsText(t.FieldIndex("zEacNbr"), data.TextAt(i, account));
      if (ok) {
        t.SetAsCurrency(t.FieldIndex("zTrxAmt"), data.CurrencyAt(i, amount));
      } else {
        t.SetAsCurrency(t.FieldIndex("zTrxAmt"), Currency());
        t.SetAsCurrency(t.FieldIndex("zCprAmt"), data.CurrencyAt(i, amount));
        t.SetAsText(t.FieldIndex("zErrTxt"), ToGbk(QString::fromUtf8(errors[(pattern >> 8) % 4])));
      }
      t.Post();
    }
  }
};

inline uint32_t PatternOf(const uint8_t* data, size_t size) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 16777619u;
  return h;
}

// A failed answer leaves no answer file behind; the caller removes them before each run.
inline void RequireAbsent(const QStringList& files) {
  for (const QString& f : files)
    if (QFileInfo::exists(f)) std::abort();
}

}  // namespace ordal::fuzz
