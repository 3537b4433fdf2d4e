#pragma once

#include <QString>

#include "feedback/import_report.h"
#include "text/gbk.h"

namespace ordal {

struct PayeeBatch;
class PayeeHistory;
class RecordTable;

// The payees of a batch against those of the agreement's earlier batches: an account met
// before but never under this name, or a name met before but never with this account, is a
// warning naming the earlier name or account and its period. A history that cannot be read
// gives one warning saying so; the check of the batch goes on.
class HistoryCheck {
 public:
  HistoryCheck(const RecordTable& table, PayeeHistory& history)
      : table_(table), history_(history) {}

  void Run(const GbkString& agreement, const QString& ownFile, ImportReport& report) const;

 private:
  const RecordTable& table_;
  PayeeHistory& history_;
};

// The batch a save adds: the records' names, accounts and amounts, trimmed.
PayeeBatch PayeeBatchOf(const RecordTable& table, int kind, const GbkString& agreement,
                        const QString& period, const QString& file);

}  // namespace ordal
