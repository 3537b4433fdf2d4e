/*
 * Compares an earlier batch with a current one and checks how payees are sorted into new, gone,
 * changed account, changed name and changed amount. The fixture's two tables hold at least one
 * payee for each group, plus some that must not be listed. Tests call Compare first and then read
 * the changes, the group sums or the JSON; changesOf() flattens the changes into text, so one
 * comparison covers both content and order.
 */
#include "checks/batch_comparison.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include "check_fixture.h"
#include "text/ordal_error.h"

namespace ordal {
namespace {

using testing::FillPayroll;
using K = PayeeChangeKind;

QString q(const char16_t* text) { return QString::fromUtf16(text); }

// "kind|name|account|amount|earlier name|earlier account|earlier amount" per change.
QStringList changesOf(const BatchComparison& c) {
  QStringList out;
  // A negative row or earlierRow marks the batch a payee is absent from. That side's amount is
  // then left blank instead of printed as 0.00, so a new payee ends in three empty fields.
  for (const PayeeChange& p : c.Changes())
    out << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
               .arg(BatchComparison::KeyOf(p.kind), FromGbk(p.name), FromGbk(p.account),
                    p.row >= 0 ? p.amount.ToFixed2() : QString(), FromGbk(p.earlierName),
                    FromGbk(p.earlierAccount),
                    p.earlierRow >= 0 ? p.earlierAmount.ToFixed2() : QString());
  return out;
}

// Last month and this month, made so that every group has its payees and the others stay put.
class BatchComparisonTest : public ::testing::Test {
 protected:
  // 李四 keeps the name and 王五 the account, which is what tells these two changes from a payee gone
  // and another new. 周九 is now paid 400 + 400, the same 800 as before, so records of one payee
  // must be added up before amounts are compared.
  void SetUp() override {
    FillPayroll(earlier, {
                             {u"张三", "6222001", "5000"},  // same
                             {u"李四", "6222002", "4000"},  // account changes
                             {u"王五", "6222003", "3000"},  // name changes (same account)
                             {u"赵六", "6222004", "2000"},  // gone
                             {u"钱七", "6222005", "1000"},  // amount +30.01 %
                             {u"孙八", "6222006", "1000"},  // amount +30 % exactly: not listed
                             {u"周九", "6222007", "800"},   // paid in two records now
                         });
    FillPayroll(current, {
                             {u"张三", "6222001", "5000"},
                             {u"李四", "6222999", "4000"},
                             {u"王五五", "6222003", "3000"},
                             {u"吴十", "6222010", "700"},  // new
                             {u"钱七", "6222005", "1300.10"},
                             {u"孙八", "6222006", "1300"},
                             {u"周九", "6222007", "400"},
                             {u"周九", "6222007", "400"},
                         });
  }
  RecordTable earlier, current;
};

TEST_F(BatchComparisonTest, ListsEachGroupWithItsCountsAndSums) {
  BatchComparison c;
  c.Compare(earlier, current);
  EXPECT_EQ(changesOf(c), (QStringList{
                              q(u"new|吴十|6222010|700.00|||"),
                              q(u"gone||||赵六|6222004|2000.00"),
                              q(u"account_changed|李四|6222999|4000.00|李四|6222002|4000.00"),
                              q(u"name_changed|王五五|6222003|3000.00|王五|6222003|3000.00"),
                              q(u"amount_changed|钱七|6222005|1300.10|钱七|6222005|1000.00"),
                          }));
  EXPECT_EQ(c.Group(K::New).count, 1);
  EXPECT_EQ(c.Group(K::New).amount, Currency::FromUnits(700));
  EXPECT_EQ(c.Group(K::Gone).earlierAmount, Currency::FromUnits(2000));
  EXPECT_EQ(c.Group(K::AmountChanged).amount, Currency::Parse("1300.10"));
  EXPECT_EQ(c.Group(K::AmountChanged).earlierAmount, Currency::FromUnits(1000));
}

TEST_F(BatchComparisonTest, ALowerPercentageListsTheSmallerChangeToo) {
  BatchComparison c;
  // 孙八 rose from 1000 to 1300, exactly 30 %, which the default leaves out. Just below that limit
  // it joins 钱七 with 30.01 %, making two.
  c.amountPercent = 29.99;
  c.Compare(earlier, current);
  EXPECT_EQ(c.Group(K::AmountChanged).count, 2);
}

TEST_F(BatchComparisonTest, JsonNamesTheRecordsOfBothBatches) {
  BatchComparison c;
  c.Compare(earlier, current);
  const QJsonObject json = c.ToJson();
  // QJsonObject returns its keys sorted, so this is alphabetical order and not the order of the
  // groups in Changes().
  EXPECT_EQ(json.keys(),
            (QStringList{"account_changed", "amount_changed", "gone", "name_changed", "new"}));
  const QJsonObject moved = json["account_changed"].toArray()[0].toObject();
  // Record numbers count from 1: 李四 is second in both tables.
  EXPECT_EQ(moved["record"].toInt(), 2);
  EXPECT_EQ(moved["earlier_record"].toInt(), 2);
  EXPECT_EQ(moved["account"].toString(), q(u"6222999"));
  EXPECT_EQ(moved["earlier_account"].toString(), q(u"6222002"));
  const QJsonObject gone = json["gone"].toArray()[0].toObject();
  // A payee who is gone has no current side, so the key is missing altogether and not just empty.
  EXPECT_FALSE(gone.contains("name"));
  EXPECT_EQ(gone["earlier_amount"].toString(), q(u"2000"));
}

TEST_F(BatchComparisonTest, TheSameBatchHasNoChanges) {
  BatchComparison c;
  // 周九 has two records here, which must not count as a change either.
  c.Compare(current, current);
  EXPECT_TRUE(c.Changes().empty());
}

// A return table names its fields differently from a payroll table, yet 张三 with account 1 and
// amount 10 must match across the two layouts, leaving 李四 as the one change.
TEST(BatchComparisonTables, AReturnTableComparesByItsOwnFields) {
  RecordTable earlier, current;
  DefineHuiPanTable(earlier, true);
  earlier.Append();
  earlier.SetAsText(earlier.FieldIndex("zEacNam"), ToGbk(QStringLiteral("张三")));
  earlier.SetAsText(earlier.FieldIndex("zEacNbr"), "1");
  earlier.SetAsText(earlier.FieldIndex("zTrxAmt"), "10");
  earlier.Post();
  FillPayroll(current, {{u"张三", "1", "10"}, {u"李四", "2", "10"}});
  BatchComparison c;
  c.Compare(earlier, current);
  EXPECT_EQ(changesOf(c), (QStringList{q(u"new|李四|2|10.00|||")}));

  // An account-opening table is refused with an exception, not treated as a batch without payees.
  RecordTable other;
  DefineBatchLaiPanTable(other);
  EXPECT_THROW(c.Compare(other, current), OrdalError);
}

}  // namespace
}  // namespace ordal
