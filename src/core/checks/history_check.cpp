/*
 * Compares each record's trimmed name and account with the pairs known from the agreement's
 * earlier batches. Run collects the distinct names and accounts, asks the history once for the
 * sightings that touch them, indexes those by account, by name and by pair, and walks the records
 * a second time to warn. PayeeBatchOf works in the other direction and turns a table into the
 * batch a save adds. Both trim names and accounts the same way, so padding alone does not make a
 * payee look new.
 */
#include "checks/history_check.h"

#include <QHash>
#include <QSet>

#include "checks/check_place.h"
#include "checks/payee_fields.h"
#include "checks/payee_history.h"
#include "records/record_table.h"
#include "text/ordal_error.h"

namespace ordal {

namespace {

// Periods are yyyymm text, so comparing them as strings orders them by time: "202312" < "202401".
// On a tie the first one stays. The result is null only for an empty list, which Run never passes,
// since its index entries are made by a push_back.
const PayeeSighting* latest(const std::vector<const PayeeSighting*>& sightings) {
  const PayeeSighting* best = nullptr;
  for (const PayeeSighting* s : sightings)
    if (!best || s->period > best->period) best = s;
  return best;
}

}  // namespace

void HistoryCheck::Run(const GbkString& agreement, const QString& ownFile,
                       ImportReport& report) const {
  const PayeeFields payee(table_);
  if (!payee.IsComplete() || table_.IsEmpty()) return;
  const int rows = table_.RecordCount();
  std::vector<GbkString> accounts, names;
  // The sets keep repeats out of the query; the vectors carry the values in the order of their
  // first record.
  QSet<GbkString> seenAccounts, seenNames;
  for (int row = 0; row < rows; ++row) {
    const GbkString account = TrimText(table_.TextAt(row, payee.account));
    const GbkString name = TrimText(table_.TextAt(row, payee.name));
    if (!account.isEmpty() && !seenAccounts.contains(account)) {
      seenAccounts.insert(account);
      accounts.push_back(account);
    }
    if (!name.isEmpty() && !seenNames.contains(name)) {
      seenNames.insert(name);
      names.push_back(name);
    }
  }

  std::vector<PayeeSighting> sightings;
  try {
    sightings = history_.Sightings(agreement, accounts, names, ownFile);
  } catch (const OrdalError& e) {
    report.AddWarning(BatchPlace(QStringLiteral("收款人名录")), QString(), QString(),
                      QStringLiteral("未能与收款人名录核对：%1").arg(e.message()));
    // Only this check ends here; the caller gets the one warning instead of an exception.
    return;
  }
  QHash<GbkString, std::vector<const PayeeSighting*>> byAccount, byName;
  QSet<QPair<GbkString, GbkString>> pairs;
  for (const PayeeSighting& s : sightings) {
    // Both indexes point into sightings, so that vector must not grow or be moved from while they
    // are in use.
    byAccount[s.account].push_back(&s);
    byName[s.name].push_back(&s);
    pairs.insert({s.name, s.account});
  }

  for (int row = 0; row < rows; ++row) {
    const GbkString account = TrimText(table_.TextAt(row, payee.account));
    const GbkString name = TrimText(table_.TextAt(row, payee.name));
    // A known pair settles the record even if the account was also met under another name: after
    // (A, 1) and (B, 1), a record (A, 1) gives no warning.
    if (account.isEmpty() || name.isEmpty() || pairs.contains({name, account})) continue;
    // The two lookups are independent. After (A, 1) and (B, 2), a record (A, 2) gets a warning on
    // its name, because 2 was B's, and one on its account, because A had 1.
    if (auto it = byAccount.constFind(account); it != byAccount.cend()) {
      const PayeeSighting* s = latest(*it);
      report.AddWarning(CheckPlace(table_, row, payee.name), FromGbk(name), QString(),
                        QStringLiteral("账号 %1 在 %2 期的户名为 %3，本批为 %4，请核对")
                            .arg(FromGbk(account), s->period, FromGbk(s->name), FromGbk(name)));
    }
    if (auto it = byName.constFind(name); it != byName.cend()) {
      const PayeeSighting* s = latest(*it);
      report.AddWarning(CheckPlace(table_, row, payee.account), FromGbk(account), QString(),
                        QStringLiteral("户名 %1 在 %2 期的账号为 %3，本批为 %4，请核对")
                            .arg(FromGbk(name), s->period, FromGbk(s->account), FromGbk(account)));
    }
  }
}

PayeeBatch PayeeBatchOf(const RecordTable& table, int kind, const GbkString& agreement,
                        const QString& period, const QString& file) {
  PayeeBatch batch;
  batch.kind = kind;
  batch.agreement = TrimText(agreement);
  batch.period = period;
  batch.file = file;
  const PayeeFields payee(table);
  // A table lacking one of the three columns still gives the batch its heading, with no payees.
  if (!payee.IsComplete()) return batch;
  const int rows = table.RecordCount();
  batch.payees.reserve(size_t(rows));
  for (int row = 0; row < rows; ++row)
    batch.payees.push_back({TrimText(table.TextAt(row, payee.name)),
                            TrimText(table.TextAt(row, payee.account)),
                            table.CurrencyAt(row, payee.amount)});
  return batch;
}

}  // namespace ordal
