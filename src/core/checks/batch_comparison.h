#pragma once

#include <QJsonObject>
#include <QString>

#include <array>
#include <vector>

#include "records/currency.h"
#include "text/gbk.h"

namespace ordal {

class RecordTable;

// What changed between an earlier batch and this one, payee by payee. A payee is a name with
// an account; several records of one payee count as one with their amounts added.
enum class PayeeChangeKind {
  New,             // neither the name nor the account was in the earlier batch
  Gone,            // in the earlier batch only
  AccountChanged,  // the same name with another account
  NameChanged,     // the same account with another name
  AmountChanged,   // the same payee, the amount changed by more than the set percentage
};
inline constexpr int kPayeeChangeKinds = 5;

struct PayeeChange {
  PayeeChangeKind kind = PayeeChangeKind::New;
  GbkString name, account;  // this batch (empty for Gone)
  Currency amount;
  int row = -1;  // the payee's first record in this batch (0-based, the table's order)
  GbkString earlierName, earlierAccount;  // the earlier batch (empty for New)
  Currency earlierAmount;
  int earlierRow = -1;
};

struct ComparisonGroup {
  int count = 0;
  Currency amount;         // this batch's amounts of the group
  Currency earlierAmount;  // the earlier batch's
};

class BatchComparison {
 public:
  // An amount change counts above this many percent of the earlier amount.
  double amountPercent = 30;

  // Both tables are payroll/withholding data or return tables (x or z fields).
  void Compare(const RecordTable& earlier, const RecordTable& current);

  const std::vector<PayeeChange>& Changes() const { return changes_; }
  const ComparisonGroup& Group(PayeeChangeKind kind) const { return groups_[size_t(kind)]; }

  // {"new": [...], "gone": [...], "account_changed": [...], "name_changed": [...],
  //  "amount_changed": [...]}, each change {"name", "account", "amount", "record",
  //  "earlier_name", "earlier_account", "earlier_amount", "earlier_record"} as it applies.
  QJsonObject ToJson() const;

  // "new" ... as the JSON names the groups; "新增收款人" ... as the window titles them.
  static QString KeyOf(PayeeChangeKind kind);
  static QString TitleOf(PayeeChangeKind kind);

 private:
  std::vector<PayeeChange> changes_;
  std::array<ComparisonGroup, kPayeeChangeKinds> groups_{};
};

}  // namespace ordal
