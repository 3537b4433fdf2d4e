#include "checks/batch_comparison.h"

#include <QHash>
#include <QJsonArray>

#include <algorithm>
#include <cmath>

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
};

using PayeeKey = QPair<GbkString, GbkString>;  // name, account

// The payees of a table in the order of their first records.
std::vector<Payee> payeesOf(const RecordTable& table) {
  const PayeeFields fields(table);
  if (!fields.IsComplete())
    throw OrdalError(QStringLiteral("该文件没有户名、账号和金额，不能比较."));
  std::vector<Payee> payees;
  QHash<PayeeKey, size_t> index;
  const int rows = table.RecordCount();
  index.reserve(rows);
  for (int row = 0; row < rows; ++row) {
    Payee p{TrimText(table.TextAt(row, fields.name)), TrimText(table.TextAt(row, fields.account)),
            table.CurrencyAt(row, fields.amount), row, false};
    const PayeeKey key{p.name, p.account};
    if (auto it = index.constFind(key); it != index.cend()) {
      payees[*it].amount += p.amount;
    } else {
      index.insert(key, payees.size());
      payees.push_back(std::move(p));
    }
  }
  return payees;
}

bool amountChanged(Currency earlier, Currency now, double percent) {
  if (earlier == now) return false;
  if (earlier == Currency()) return true;
  const double change = std::fabs(double((now - earlier).raw())) / std::fabs(double(earlier.raw()));
  return change * 100.0 > percent;
}

}  // namespace

void BatchComparison::Compare(const RecordTable& earlierTable, const RecordTable& currentTable) {
  changes_.clear();
  groups_ = {};
  std::vector<Payee> earlier = payeesOf(earlierTable);
  std::vector<Payee> current = payeesOf(currentTable);

  QHash<PayeeKey, size_t> earlierByPair;
  QHash<GbkString, std::vector<size_t>> earlierByAccount, earlierByName;
  earlierByPair.reserve(qsizetype(earlier.size()));
  for (size_t i = 0; i < earlier.size(); ++i) {
    earlierByPair.insert({earlier[i].name, earlier[i].account}, i);
    earlierByAccount[earlier[i].account].push_back(i);
    earlierByName[earlier[i].name].push_back(i);
  }
  QHash<PayeeKey, bool> currentPairs;
  currentPairs.reserve(qsizetype(current.size()));
  for (const Payee& p : current) currentPairs.insert({p.name, p.account}, true);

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
  // An earlier payee that this batch's pairs do not hold yet, for a changed account or name.
  auto unmatched = [&](const std::vector<size_t>* candidates) -> Payee* {
    if (!candidates) return nullptr;
    for (const size_t i : *candidates) {
      Payee& e = earlier[i];
      if (!e.matched && !currentPairs.contains({e.name, e.account})) return &e;
    }
    return nullptr;
  };

  for (const Payee& p : current) {
    if (auto it = earlierByPair.constFind({p.name, p.account}); it != earlierByPair.cend()) {
      Payee& e = earlier[*it];
      e.matched = true;
      if (amountChanged(e.amount, p.amount, amountPercent))
        add(PayeeChangeKind::AmountChanged, &p, &e);
      continue;
    }
    auto byAccount = earlierByAccount.constFind(p.account);
    if (Payee* e = unmatched(byAccount == earlierByAccount.cend() ? nullptr : &*byAccount)) {
      e->matched = true;
      add(PayeeChangeKind::NameChanged, &p, e);
      continue;
    }
    auto byName = earlierByName.constFind(p.name);
    if (Payee* e = unmatched(byName == earlierByName.cend() ? nullptr : &*byName)) {
      e->matched = true;
      add(PayeeChangeKind::AccountChanged, &p, e);
      continue;
    }
    add(PayeeChangeKind::New, &p, nullptr);
  }
  for (const Payee& e : earlier)
    if (!e.matched) add(PayeeChangeKind::Gone, nullptr, &e);
  std::stable_sort(changes_.begin(), changes_.end(),
                   [](const PayeeChange& a, const PayeeChange& b) { return a.kind < b.kind; });
}

QString BatchComparison::KeyOf(PayeeChangeKind kind) {
  switch (kind) {
    case PayeeChangeKind::New:
      return QStringLiteral("new");
    case PayeeChangeKind::Gone:
      return QStringLiteral("gone");
    case PayeeChangeKind::AccountChanged:
      return QStringLiteral("account_changed");
    case PayeeChangeKind::NameChanged:
      return QStringLiteral("name_changed");
    case PayeeChangeKind::AmountChanged:
      return QStringLiteral("amount_changed");
  }
  return {};
}

QString BatchComparison::TitleOf(PayeeChangeKind kind) {
  switch (kind) {
    case PayeeChangeKind::New:
      return QStringLiteral("新增收款人");
    case PayeeChangeKind::Gone:
      return QStringLiteral("本期没有的收款人");
    case PayeeChangeKind::AccountChanged:
      return QStringLiteral("户名相同、账号不同");
    case PayeeChangeKind::NameChanged:
      return QStringLiteral("账号相同、户名不同");
    case PayeeChangeKind::AmountChanged:
      return QStringLiteral("金额变化较大");
  }
  return {};
}

QJsonObject BatchComparison::ToJson() const {
  std::array<QJsonArray, kPayeeChangeKinds> arrays;
  for (const PayeeChange& c : changes_) {
    QJsonObject o;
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
  for (int k = 0; k < kPayeeChangeKinds; ++k)
    out.insert(KeyOf(PayeeChangeKind(k)), arrays[size_t(k)]);
  return out;
}

}  // namespace ordal
