#pragma once

#include <QString>

#include <vector>

#include "records/currency.h"
#include "text/gbk.h"

namespace ordal {

// One payee of a saved batch.
struct PayeeEntry {
  GbkString name;
  GbkString account;
  Currency amount;
};

// What a save of a payroll or withholding batch adds to the history.
struct PayeeBatch {
  int kind = 0;  // 0 payroll, 1 withholding
  GbkString agreement;
  QString period;  // yyyymm
  QString file;    // the file saved; a later save of the same file replaces its entries
  std::vector<PayeeEntry> payees;
};

// A name and account met together in an earlier batch, with the latest period.
struct PayeeSighting {
  GbkString name;
  GbkString account;
  QString period;
};

// The record of the payees of earlier batches. The core only asks and adds through this;
// where and how it is kept is the caller's business. Failures throw OrdalError with a
// message for the clerk.
class PayeeHistory {
 public:
  virtual ~PayeeHistory() = default;

  // Every name/account pair of the agreement's earlier batches whose account is one of
  // `accounts` or whose name is one of `names`; the entries of `ownFile` (the batch being
  // checked, saved before) do not count.
  virtual std::vector<PayeeSighting> Sightings(const GbkString& agreement,
                                               const std::vector<GbkString>& accounts,
                                               const std::vector<GbkString>& names,
                                               const QString& ownFile) = 0;
  virtual void Add(const PayeeBatch& batch) = 0;
};

}  // namespace ordal
