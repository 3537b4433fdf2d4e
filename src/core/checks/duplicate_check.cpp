/*
 * Looks for likely double payments and unusually large amounts in one batch. Rows are first
 * grouped by account, then each group is split by name and amount to tell full repeats from
 * accounts that merely recur. A separate pass compares each amount with the batch's median. Both
 * passes collect into one list, which is sorted by row before it reaches the report.
 */
#include "checks/duplicate_check.h"

#include <QHash>
#include <QPair>

#include <algorithm>
#include <vector>

#include "checks/check_place.h"
#include "checks/payee_fields.h"
#include "feedback/import_problem.h"
#include "records/record_table.h"
#include "text/gbk.h"

namespace ordal {

namespace {

// The account as the bank compares it: without the blanks around it.
GbkString accountKey(const RecordTable& table, int row, int field) {
  return TrimText(table.TextAt(row, field));
}

}  // namespace

// Returns how many errors a confirmation would lift, which is 0 once repeatsConfirmed is set, as
// the repeats are then warnings. A table lacking one of the payee fields is not checked at all.
int DuplicateCheck::Run(bool repeatsConfirmed, ImportReport& report) const {
  const PayeeFields payee(table_);
  if (!payee.IsComplete()) return 0;
  const int rows = table_.RecordCount();

  // The rows of each account met more than once, in the window's order; the others only
  // leave their first row behind.
  QHash<GbkString, int> firstRow;
  firstRow.reserve(rows);
  QHash<GbkString, std::vector<int>> byAccount;
  for (int row = 0; row < rows; ++row) {
    const GbkString account = accountKey(table_, row, payee.account);
    // Rows without an account would otherwise all count as repeats of one another.
    if (account.isEmpty()) continue;
    const auto first = firstRow.constFind(account);
    if (first == firstRow.cend()) {
      firstRow.insert(account, row);
      continue;
    }
    std::vector<int>& group = byAccount[account];
    // The first row joins the group only when the second turns up, so a group holds at least two
    // rows, in ascending order.
    if (group.empty()) group.push_back(*first);
    group.push_back(row);
  }
  int confirmable = 0;
  std::vector<std::pair<int, ImportProblem>> found;
  for (auto it = byAccount.cbegin(); it != byAccount.cend(); ++it) {
    const std::vector<int>& group = it.value();
    if (group.size() < 2) continue;
    // Rows of the group by name and amount; large groups stay linear.
    QHash<QPair<GbkString, int64_t>, std::vector<int>> repeats;
    for (const int row : group)
      repeats[{TrimText(table_.TextAt(row, payee.name)),
               table_.CurrencyAt(row, payee.amount).raw()}]
          .push_back(row);
    // Needs the finished repeats map, since each row's message names the other rows, later ones
    // included.
    for (const int row : group) {
      const GbkString name = TrimText(table_.TextAt(row, payee.name));
      const Currency amount = table_.CurrencyAt(row, payee.amount);
      // Compared by trimmed name and raw amount, the same key the map was filled with, so the row
      // itself is always in the list.
      const std::vector<int>& same = repeats[{name, amount.raw()}];
      ImportProblem p;
      p.where = CheckPlace(table_, row, payee.account);
      p.value = ShortValue(FromGbk(it.key()));
      if (same.size() > 1) {
        p.severity = repeatsConfirmed ? ProblemSeverity::Warning : ProblemSeverity::Error;
        p.message = QStringLiteral("户名、账号、金额都与%1相同（%2，%3，%4），可能重复付款")
                        .arg(RecordList(same, row), FromGbk(name), FromGbk(it.key()),
                             FormatThousands2(amount));
        // Counted per row, not per group, to agree with the number of errors: three equal records
        // add 3.
        if (!repeatsConfirmed) ++confirmable;
      } else {
        p.severity = ProblemSeverity::Warning;
        p.message = QStringLiteral("账号 %1 在本批出现 %2 次，另见%3")
                        .arg(FromGbk(it.key()))
                        .arg(group.size())
                        .arg(RecordList(group, row));
      }
      // A hash gives its groups in no fixed order, so the row is kept beside the problem for the
      // sort below.
      found.emplace_back(row, p);
    }
  }

  // Small batches are left out, as a median of few amounts says little.
  if (rows >= kMedianMinRecords) {
    std::vector<int64_t> amounts(static_cast<size_t>(rows));
    for (int row = 0; row < rows; ++row)
      amounts[size_t(row)] = table_.CurrencyAt(row, payee.amount).raw();
    // The lower middle: half of the amounts are at most this.
    auto middle = amounts.begin() + (rows - 1) / 2;
    // Only the middle position has to be right, so a full sort is not needed. For 100 rows it is
    // index 49, the fiftieth smallest. The amounts are a copy, and the table keeps its order.
    std::nth_element(amounts.begin(), middle, amounts.end());
    const Currency median = Currency::FromRaw(*middle);
    // A median of zero would make the limit zero and flag each positive amount.
    if (median > Currency()) {
      const int64_t limit = median.raw() * kMedianFactor;
      for (int row = 0; row < rows; ++row) {
        const Currency amount = table_.CurrencyAt(row, payee.amount);
        // An amount exactly at the limit passes; only those above it are reported.
        if (amount.raw() <= limit) continue;
        ImportProblem p;
        p.where = CheckPlace(table_, row, payee.amount);
        p.value = amount.ToFixed2();
        p.severity = ProblemSeverity::Warning;
        p.message = QStringLiteral("金额 %1 超过本批金额中位数 %2 的%3倍，请核对")
                        .arg(FormatThousands2(amount), FormatThousands2(median))
                        .arg(kMedianFactor);
        found.emplace_back(row, p);
      }
    }
  }
  // In the window's order, so that the list reads from top to bottom.
  std::stable_sort(found.begin(), found.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  // Where a row has both kinds of finding, the stable sort leaves the account finding ahead of the
  // one about its amount.
  for (const auto& entry : found) report.Add(entry.second);
  return confirmable;
}

}  // namespace ordal
