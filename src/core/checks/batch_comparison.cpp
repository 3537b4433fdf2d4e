/*
 * Compares two batches by reducing each table to its payees and then matching them in passes.
 * Payees equal in both name and account are paired first; the rest of this batch looks for an
 * unpaired earlier payee by account, then by name, and is new if neither is found. Earlier payees
 * still unpaired at the end are gone. The matched flag carries this state between the passes, so
 * their order matters. The sorted changes and the group sums then serve the window and the JSON.
 */
#include "checks/batch_comparison.h"

#include <QHash>
#include <QJsonArray>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "checks/payee_fields.h"
#include "records/record_table.h"
#include "text/ordal_error.h"

namespace ordal {

namespace {

struct Payee {
  GbkString name, account;
  Currency amount;
  int row = -1;
  bool matched = false;
  int nextSameAccount = -1;  // the next payee of the same account
  int nextSameName = -1;     // the next payee of the same name (earlier batch)
};

using PayeeKey = QPair<GbkString, GbkString>;  // name, account

// The payees of a table in the order of their first records.
struct Payees {
  // byPair holds indexes into list, so list must not be reordered or shortened after it is filled.
  std::vector<Payee> list;
  QHash<PayeeKey, int> byPair;

  int find(const GbkString& name, const GbkString& account) const {
    return byPair.value(PayeeKey{name, account}, -1);
  }
};

// Merges the records of a table into payees. Name and account are trimmed first, so blanks around
// them do not split one payee in two. Throws when the table lacks a name, account or amount field.
Payees payeesOf(const RecordTable& table) {
  const PayeeFields fields(table);
  if (!fields.IsComplete())
    throw OrdalError(QStringLiteral("该文件没有户名、账号和金额，不能比较."));
  Payees payees;
  const int rows = table.RecordCount();
  payees.list.reserve(size_t(rows));
  payees.byPair.reserve(rows);
  for (int row = 0; row < rows; ++row) {
    Payee p{TrimText(table.TextAt(row, fields.name)), TrimText(table.TextAt(row, fields.account)),
            table.CurrencyAt(row, fields.amount), row};
    auto it = payees.byPair.find(PayeeKey{p.name, p.account});
    if (it != payees.byPair.end()) {
      // A repeated payee adds its amount but keeps the row of its first record: 100 in row 2 and
      // 50 in row 7 become 150 at row 2.
      payees.list[size_t(*it)].amount += p.amount;
      continue;
    }
    // Must come before the push_back: the present size is the index the new payee will get, and
    // the move afterwards empties p.
    payees.byPair.insert(PayeeKey{p.name, p.account}, int(payees.list.size()));
    payees.list.push_back(std::move(p));
  }
  return payees;
}

// The first payee of each value, the others chained behind it in their order.
QHash<GbkString, int> chain(std::vector<Payee>& list, GbkString Payee::*key, int Payee::*next) {
  QHash<GbkString, int> first;
  first.reserve(qsizetype(list.size()));
  // Walking backwards lets each payee be put in front of the chain built so far. If payees 0, 2
  // and 5 share an account, the head ends as 0, followed by 2, 5 and -1.
  for (int i = int(list.size()) - 1; i >= 0; --i) {
    Payee& p = list[size_t(i)];
    auto it = first.find(p.*key);
    if (it == first.end()) {
      first.insert(p.*key, i);
    } else {
      p.*next = *it;
      *it = i;
    }
  }
  return first;
}

// Measures the change in either direction against the earlier amount. At 30 percent, 1000 to 1250
// is 25 and not reported, while 1000 to 600 is 40 and is. An earlier amount of zero has no
// percentage, so any other amount counts as changed.
bool amountChanged(Currency earlier, Currency now, double percent) {
  if (earlier == now) return false;
  if (earlier == Currency()) return true;
  const double change = std::fabs(double((now - earlier).raw())) / std::fabs(double(earlier.raw()));
  return change * 100.0 > percent;
}

// The report key and the clerk's title of each kind, in the order of PayeeChangeKind.
struct KindText {
  const char* key;
  const char* title;  // UTF-8
};
constexpr KindText kKindTexts[] = {{"new", "新增收款人"},
                                   {"gone", "本期没有的收款人"},
                                   {"account_changed", "户名相同、账号不同"},
                                   {"name_changed", "账号相同、户名不同"},
                                   {"amount_changed", "金额变化较大"}};
// Keeps the table as long as the enum's count; the order of its entries is not checked and must be
// kept by hand.
static_assert(std::size(kKindTexts) == kPayeeChangeKinds);

const KindText* kindText(PayeeChangeKind kind) {
  const int i = int(kind);
  return i >= 0 && i < kPayeeChangeKinds ? &kKindTexts[i] : nullptr;
}

}  // namespace

void BatchComparison::Compare(const RecordTable& earlierTable, const RecordTable& currentTable) {
  // Cleared before the tables are read, so a table that is refused leaves an empty result, not
  // that of the previous call.
  changes_.clear();
  groups_ = {};
  Payees earlier = payeesOf(earlierTable);
  const Payees current = payeesOf(currentTable);
  // The chains link payees by index inside earlier.list, which keeps its size and order from here
  // on; only the matched flags change.
  QHash<GbkString, int> earlierByAccount =
      chain(earlier.list, &Payee::account, &Payee::nextSameAccount);
  QHash<GbkString, int> earlierByName = chain(earlier.list, &Payee::name, &Payee::nextSameName);

  // Records one change and adds it to its group. A side passed as null keeps its defaults, so its
  // row stays -1 and its amount adds nothing to the sums.
  auto add = [this](PayeeChangeKind kind, const Payee* now, const Payee* before) {
    PayeeChange c;
    c.kind = kind;
    if (now) {
      c.name = now->name;
      c.account = now->account;
      c.amount = now->amount;
      c.row = now->row;
    }
    if (before) {
      c.earlierName = before->name;
      c.earlierAccount = before->account;
      c.earlierAmount = before->amount;
      c.earlierRow = before->row;
    }
    ComparisonGroup& g = groups_[size_t(kind)];
    ++g.count;
    g.amount += c.amount;
    g.earlierAmount += c.earlierAmount;
    changes_.push_back(std::move(c));
  };

  // First the payees found as they were, so that a changed name or account is only looked
  // for among the earlier payees this batch no longer holds.
  std::vector<int> unmatched;
  for (size_t i = 0; i < current.list.size(); ++i) {
    const Payee& p = current.list[i];
    const int e = earlier.find(p.name, p.account);
    if (e < 0) {
      unmatched.push_back(int(i));
      continue;
    }
    Payee& before = earlier.list[size_t(e)];
    // Marked even when the amount is hardly changed and nothing is reported; otherwise this payee
    // would be listed as gone.
    before.matched = true;
    if (amountChanged(before.amount, p.amount, amountPercent))
      add(PayeeChangeKind::AmountChanged, &p, &before);
  }
  // The first earlier payee of a chain not yet matched; the head moves past the matched
  // ones, so that a long chain is walked once in all.
  auto firstFree = [&earlier](QHash<GbkString, int>& heads, const GbkString& value,
                              int Payee::*next) -> Payee* {
    // The iterator points into the hash, so moving it on is remembered for the next search. A
    // used-up chain leaves -1 there and later searches end at once.
    auto it = heads.find(value);
    if (it == heads.end()) return nullptr;
    while (*it >= 0 && earlier.list[size_t(*it)].matched) *it = earlier.list[size_t(*it)].*next;
    return *it >= 0 ? &earlier.list[size_t(*it)] : nullptr;
  };
  for (const int i : unmatched) {
    const Payee& p = current.list[size_t(i)];
    // The account is tried before the name, so a payee that could be paired either way is reported
    // as a changed name. Marking the earlier payee stops a second one from claiming it.
    if (Payee* e = firstFree(earlierByAccount, p.account, &Payee::nextSameAccount)) {
      e->matched = true;
      add(PayeeChangeKind::NameChanged, &p, e);
      continue;
    }
    if (Payee* e = firstFree(earlierByName, p.name, &Payee::nextSameName)) {
      e->matched = true;
      add(PayeeChangeKind::AccountChanged, &p, e);
      continue;
    }
    add(PayeeChangeKind::New, &p, nullptr);
  }
  for (const Payee& e : earlier.list)
    if (!e.matched) add(PayeeChangeKind::Gone, nullptr, &e);
  // By group, each in the order of this batch's records (the earlier batch's for those gone).
  std::stable_sort(changes_.begin(), changes_.end(),
                   [](const PayeeChange& a, const PayeeChange& b) {
                     if (a.kind != b.kind) return a.kind < b.kind;
                     // Both changes are of one kind here, so either both have a row in this batch
                     // or, for those gone, both have -1 and the earlier rows decide.
                     return a.row >= 0 ? a.row < b.row : a.earlierRow < b.earlierRow;
                   });
}

QString BatchComparison::KeyOf(PayeeChangeKind kind) {
  const KindText* text = kindText(kind);
  return text ? QString::fromLatin1(text->key) : QString();
}

QString BatchComparison::TitleOf(PayeeChangeKind kind) {
  const KindText* text = kindText(kind);
  return text ? QString::fromUtf8(text->title) : QString();
}

QJsonObject BatchComparison::ToJson() const {
  std::array<QJsonArray, kPayeeChangeKinds> arrays;
  for (const PayeeChange& c : changes_) {
    QJsonObject o;
    // A row of -1 means this side does not exist, and its keys are left out instead of being
    // written empty.
    if (c.row >= 0) {
      o.insert(QStringLiteral("name"), FromGbk(c.name));
      o.insert(QStringLiteral("account"), FromGbk(c.account));
      o.insert(QStringLiteral("amount"), QString::fromLatin1(c.amount.ToText()));
      o.insert(QStringLiteral("record"), c.row + 1);
    }
    if (c.earlierRow >= 0) {
      o.insert(QStringLiteral("earlier_name"), FromGbk(c.earlierName));
      o.insert(QStringLiteral("earlier_account"), FromGbk(c.earlierAccount));
      o.insert(QStringLiteral("earlier_amount"), QString::fromLatin1(c.earlierAmount.ToText()));
      o.insert(QStringLiteral("earlier_record"), c.earlierRow + 1);
    }
    arrays[size_t(c.kind)].append(o);
  }
  QJsonObject out;
  // Each kind gets its key even without changes, so a reader finds an empty array rather than a
  // missing one.
  for (int k = 0; k < kPayeeChangeKinds; ++k)
    out.insert(KeyOf(PayeeChangeKind(k)), arrays[size_t(k)]);
  return out;
}

}  // namespace ordal
