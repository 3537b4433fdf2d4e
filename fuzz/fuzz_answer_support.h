// The answer targets' common part: a bank return made from what an import took in, and the
// rules every answer keeps whatever its source holds.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>

#include <cstdint>
#include <cstdlib>

#include "datafiles/file_format.h"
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

// An import into a document that holds one earlier record, set up by the caller but for the
// table: a failed one says why and leaves the document as it was. The records taken in are
// left in `data` alone.
template <class Opr>
bool Import(Opr& opr, RecordTable& data, uint8_t kind) {
  DefineLaiPanTable(data);
  const int name = data.FieldIndex("xEacNam");
  data.Append();
  data.SetAsText(name, "keep");
  data.Post();
  opr.FileKind = kind;
  opr.PrimaryTable = &data;
  opr.Read();
  if (opr.Status != kStatusOk) {
    if (opr.FailMessage.isEmpty() || data.RecordCount() != 1 || data.TextAt(0, name) != "keep")
      std::abort();
    return false;
  }
  // Imports that add to the document leave the earlier record first.
  if (data.RecordCount() > 0 && data.TextAt(0, name) == "keep" &&
      data.IsNullAt(0, data.FieldIndex("xEacNbr"))) {
    data.First();
    data.Delete();
  }
  return true;
}

// The answer of the bank's return, set up by the caller but for the tables: a failed one says
// why and leaves none of the answer files behind (they are removed before it runs).
template <class Opr>
bool Answer(Opr& opr, BankReturn& bank, const QStringList& answerFiles) {
  for (const QString& f : answerFiles) QFile::remove(f);
  opr.FileKind = kPayrollReturn;
  opr.PrimaryTable = &bank.succeeded;
  opr.SecondaryTable = &bank.failed;
  opr.Write();
  if (opr.Status == kStatusOk) return true;
  if (opr.FailMessage.isEmpty()) std::abort();
  for (const QString& f : answerFiles)
    if (QFileInfo::exists(f)) std::abort();
  return false;
}

}  // namespace ordal::fuzz
