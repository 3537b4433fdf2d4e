/*
 * Feeds small in-memory batches to BatchCheck::Run and checks the problems, severities and totals
 * in the result. The parameterised suite takes a pair of documents from each entry of kCases: one
 * must raise the described problem, the other must give an empty report. payroll() and batch()
 * return closures, so a document is filled when its test runs and not when the table of cases is
 * built. The separate tests at the end cover what one pair cannot show: the order of problems,
 * confirmed repeats, sorted tables and long lists of repeats.
 */
#include "checks/batch_check.h"

#include <gtest/gtest.h>

#include <functional>

#include "check_fixture.h"
#include "checks/batch_check_result.h"
#include "config/clock.h"
#include "feedback/import_problem.h"
#include "feedback/import_report.h"

namespace ordal {
namespace {

using testing::AddBatch;
using testing::FillPayroll;
using testing::IdNumber;
using Sev = ProblemSeverity;

// Holds both arguments of BatchCheck::Run, so that one Build can prepare the table and the options
// that go with it.
struct Document {
  RecordTable table;
  BatchCheckOptions options;
};
using Build = std::function<void(Document&)>;

// A check shown by one small document and not triggered by another (which is clean).
struct CheckCase {
  const char* what;
  Build shows;
  Build quiet;
  // Also settles HasErrors() for the whole document: a Warning case must not raise an error
  // anywhere, even beside the expected problem.
  Sev severity;
  int row;  // record number, 0 for the batch
  // Compared for equality, whereas the message need only contain its part.
  const char16_t* column;
  const char16_t* part;  // in the message
};

// The rows are copied into a vector because the array behind an initializer_list is gone long
// before the closure runs. The tweak comes last, so it can override any option set here; an empty
// one is skipped.
Build payroll(std::initializer_list<testing::PayrollRow> rows,
              const std::function<void(BatchCheckOptions&)>& tweak = {}) {
  std::vector<testing::PayrollRow> copy(rows);
  return [copy, tweak](Document& d) {
    DefineLaiPanTable(d.table);
    for (const auto& r : copy) testing::AddPayroll(d.table, r);
    // The kind has to fit the table layout: 0 goes with DefineLaiPanTable here, 3 with
    // DefineBatchLaiPanTable in batch().
    d.options.kind = 0;
    if (tweak) tweak(d.options);
  };
}

// Each BatchValues names just the fields a case changes. An empty one yields a record that passes
// the checks, as the quiet document batch({{}}) of the last case relies on.
Build batch(const std::vector<testing::BatchValues>& rows, QDate opening = QDate(2026, 12, 31)) {
  return [rows, opening](Document& d) {
    DefineBatchLaiPanTable(d.table);
    for (const auto& r : rows) AddBatch(d.table, r);
    d.options.kind = 3;
    d.options.openingDate = opening;
  };
}

// Fills in everything but the agreement, so that a missing agreement number is the one difference
// between the two documents of the header case.
PayrollHeaderInput header(const QString& agreement) {
  PayrollHeaderInput h;
  h.AgreementNo = agreement;
  h.Description = QStringLiteral("工资");
  h.CurrencyItem = QStringLiteral("10 : 人民币");
  h.Period = QStringLiteral("202612");
  return h;
}

// Born 2012-06-15, so 14 years old on the opening date 2026-12-31. Both numbers must stay above
// kCases, which copies them while the file's globals are initialised in order of definition.
const QString kMinor = IdNumber("110105", "20120615", "001");
// Turns sixteen on the opening date itself, the first day on which the age warning must stay away.
const QString kSixteenToday = IdNumber("110105", "20101231", "001");

// Quiet documents often sit right at the limit. With amounts 100, 100 and 1000 the median is 100
// and ten times that is 1000, which is still accepted; 1000.01 is reported. Likewise a card that
// expires on the opening day passes, and one that expires the day before is an error.
const CheckCase kCases[] = {
    {"the same account twice", payroll({{u"张三", "6222001", "100"}, {u"李四", "6222001", "200"}}),
     payroll({{u"张三", "6222001", "100"}, {u"李四", "6222002", "200"}}), Sev::Warning, 2, u"账号",
     u"账号 6222001 在本批出现 2 次，另见第1条记录"},
    {"the same name, account and amount twice",
     payroll(
         {{u"张三", "6222001", "100"}, {u"李四", "6222002", "50"}, {u"张三", "6222001", "100"}}),
     payroll({{u"张三", "6222001", "100"}, {u"张三", "6222009", "100"}}), Sev::Error, 3, u"账号",
     u"户名、账号、金额都与第1条记录相同"},
    {"a repeat the clerk confirmed is a warning",
     payroll({{u"张三", "6222001", "100"}, {u"张三", "6222001", "100"}},
             [](BatchCheckOptions& o) { o.repeatsConfirmed = true; }),
     payroll({{u"张三", "6222001", "100"}}), Sev::Warning, 1, u"账号", u"可能重复付款"},
    {"an amount above ten times the median",
     payroll({{u"甲", "1", "100"}, {u"乙", "2", "100"}, {u"丙", "3", "1000.01"}}),
     payroll({{u"甲", "1", "100"}, {u"乙", "2", "100"}, {u"丙", "3", "1000"}}), Sev::Warning, 3,
     u"金额", u"金额 1,000.01 超过本批金额中位数 100.00 的10倍"},
    {"no name", payroll({{u"", "6222001", "100"}}), payroll({{u"王五", "6222001", "100"}}),
     Sev::Error, 1, u"户名", u"请输入户名."},
    {"no amount", payroll({{u"王五", "6222001", "0"}}), payroll({{u"王五", "6222001", "0.01"}}),
     Sev::Error, 1, u"金额", u"请输入金额."},
    {"an account an import would clean", payroll({{u"王五", "6222 001", "10"}}),
     payroll({{u"王五", "6222001", "10"}}), Sev::Warning, 1, u"账号", u"空格、横线、斜杠已去掉"},
    {"an account with letters", payroll({{u"王五", "6222A01", "10"}}),
     payroll({{u"王五", "6222101", "10"}}), Sev::Warning, 1, u"账号", u"含有非数字字符"},
    {"a count other than expected",
     payroll({{u"王五", "1", "10"}, {u"赵六", "2", "20"}},
             [](BatchCheckOptions& o) { o.totals.expectedCount = 3; }),
     payroll({{u"王五", "1", "10"}, {u"赵六", "2", "20"}},
             [](BatchCheckOptions& o) { o.totals.expectedCount = 2; }),
     Sev::Error, 0, u"笔数", u"笔数不符：应发笔数 3，本批 2 笔，少 1 笔"},
    {"an amount other than expected",
     payroll({{u"王五", "1", "1000"}, {u"赵六", "2", "234.5"}},
             [](BatchCheckOptions& o) { o.totals.expectedAmount = Currency::FromUnits(1200); }),
     payroll({{u"王五", "1", "1000"}, {u"赵六", "2", "234.5"}},
             [](BatchCheckOptions& o) {
               // 1000 + 234.5 gives exactly this sum; the showing document expects 1200 and is
               // therefore 34.50 over.
               o.totals.expectedAmount = Currency::Parse("1234.5");
               // The right count is given too, so this document also shows that both totals can be
               // checked together without a problem.
               o.totals.expectedCount = 2;
             }),
     Sev::Error, 0, u"金额", u"金额不符：应发金额 1,200.00，本批合计 1,234.50，多 34.50"},
    {"a header without its agreement",
     payroll({{u"王五", "1", "10"}}, [](BatchCheckOptions& o) { o.header = header(QString()); }),
     payroll({{u"王五", "1", "10"}}, [](BatchCheckOptions& o) { o.header = header("0755001"); }),
     Sev::Error, 0, u"", u"没有指定协议号."},
    // --- batch account opening ---
    {"the same certificate number twice", batch({{}, {{"XCLTNAM", QStringLiteral("李四")}}}),
     batch({{},
            {{"XCLTNAM", QStringLiteral("李四")},
             {"XCTFIDC", IdNumber("110105", "19800101", "011")}}}),
     Sev::Error, 2, u"证件号码", u"与第1条记录相同，同一人不能重复开户"},
    {"an identity card expiring before the opening date", batch({{{"XVALDAT", "20261230"}}}),
     batch({{{"XVALDAT", "20261231"}}}), Sev::Error, 1, u"证件到期日期",
     u"身份证已于 2026-12-30 到期，早于开户日期 2026-12-31"},
    {"an expiry date before the issue date",
     batch({{{"XISUDAT", "20300101"}, {"XVALDAT", "20291231"}}}),
     batch({{{"XISUDAT", "20291231"}, {"XVALDAT", "20291231"}}}), Sev::Error, 1, u"证件到期日期",
     u"证件到期日期 2029-12-31 早于签发日期 2030-01-01"},
    {"a holder under sixteen", batch({{{"XCTFIDC", kMinor}}}),
     batch({{{"XCTFIDC", kSixteenToday}}}), Sev::Warning, 1, u"证件号码",
     u"开户日期 2026-12-31 时年龄为 14 岁，未满16岁"},
    {"a record the dialog refuses", batch({{{"XCLTMBL", ""}}}), batch({{}}), Sev::Error, 1,
     u"手机号码", u"请输入手机号码."},
};

class BatchCheckCaseTest : public ::testing::TestWithParam<CheckCase> {
 protected:
  testing::ShippedTablesScope tables_;
  // The same day as the default opening date of batch(), so results do not depend on the day the
  // tests run.
  FixedClockScope clock_{QDate(2026, 12, 31), QUuid()};
};

// One line per problem, for failure messages. Column and message go in through a single arg call,
// so a percent sign in the column's text cannot be mistaken for the message's placeholder.
QString describe(const ImportReport& report) {
  QString out;
  for (const ImportProblem& p : report.Problems())
    out += QStringLiteral("%1|%2|%3|%4\n")
               .arg(SeverityName(p.severity))
               .arg(p.where.row)
               .arg(p.where.column, p.message);
  return out;
}

TEST_P(BatchCheckCaseTest, ShowsOnItsDocumentOnly) {
  const CheckCase& c = GetParam();
  Document shows;
  c.shows(shows);
  const BatchCheckResult found = BatchCheck::Run(shows.table, shows.options);
  const QString part = QString::fromUtf16(c.part);
  // One problem has to match on all points at once; further problems are allowed. Row 0 belongs to
  // the whole batch, so no record place is compared for it.
  bool seen = false;
  for (const ImportProblem& p : found.report.Problems())
    seen = seen || (p.message.contains(part) && p.severity == c.severity && p.where.row == c.row &&
                    p.where.column == QString::fromUtf16(c.column) &&
                    (c.row == 0 || p.where.place == RecordPlace(c.row)));
  EXPECT_TRUE(seen) << c.what << "\n" << describe(found.report).toStdString();
  EXPECT_EQ(found.HasErrors(), c.severity == Sev::Error) << describe(found.report).toStdString();

  Document quiet;
  c.quiet(quiet);
  const BatchCheckResult clean = BatchCheck::Run(quiet.table, quiet.options);
  EXPECT_TRUE(clean.report.IsEmpty()) << c.what << "\n" << describe(clean.report).toStdString();
  // An empty report could also come from a run that took no records, so the count is checked as
  // well.
  EXPECT_EQ(clean.report.TakenRecords(), quiet.table.RecordCount());
}

// The names use the index because gtest allows no spaces in them, as the descriptions have. An
// entry inserted in the middle of kCases renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Cases, BatchCheckCaseTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CheckCase>& param_info) {
                           return "case" + std::to_string(param_info.index);
                         });

TEST(BatchCheckTest, EveryProblemOfEveryRecordInTheWindowsOrder) {
  Document d;
  FillPayroll(d.table, {{u"", "1", "10"}, {u"乙", "", "10"}, {u"丙", "3", "-5"}});
  d.options.totals.expectedCount = 4;
  const BatchCheckResult r = BatchCheck::Run(d.table, d.options);
  std::vector<int> rows;
  for (const ImportProblem& p : r.report.Problems())
    if (p.severity == Sev::Error) rows.push_back(p.where.row);
  // Row 0 is the count, 4 expected against 3 present, and comes before the records: 1 lacks a
  // name, 2 an account, 3 has a negative amount.
  EXPECT_EQ(rows, (std::vector<int>{0, 1, 2, 3})) << describe(r.report).toStdString();
  EXPECT_EQ(r.report.TakenRecords(), 3);
  // Faulty records are summed too, the negative one included: 10 + 10 - 5 = 15.
  EXPECT_EQ(r.report.TakenAmount(), Currency::FromUnits(15));
}

TEST(BatchCheckTest, RepeatsAloneCanBeConfirmedAndNothingChanges) {
  Document d;
  FillPayroll(d.table, {{u"张三", "6222001", "100"}, {u"张三", "6222001", "100"}});
  BatchCheckResult r = BatchCheck::Run(d.table, d.options);
  // Both records of the pair are counted, not just the later one.
  EXPECT_EQ(r.confirmableErrors, 2);
  EXPECT_TRUE(r.OnlyConfirmableErrors());
  d.options.repeatsConfirmed = true;
  r = BatchCheck::Run(d.table, d.options);
  EXPECT_FALSE(r.HasErrors());
  EXPECT_TRUE(r.HasWarnings());

  // With another error beside the repeats a confirmation is not enough.
  testing::AddPayroll(d.table, {u"", "9", "1"});
  // Turns the repeats back into errors, so that they stand beside the missing name of record 3,
  // which no confirmation covers.
  d.options.repeatsConfirmed = false;
  r = BatchCheck::Run(d.table, d.options);
  EXPECT_FALSE(r.OnlyConfirmableErrors());
  EXPECT_EQ(d.table.RecordCount(), 3);
  EXPECT_EQ(d.table.TextAt(0, 0), ToGbk(QStringLiteral("张三")));
}

TEST(BatchCheckTest, PlacesFollowTheSortedOrderTheWindowShows) {
  Document d;
  FillPayroll(d.table, {{u"乙", "2", "10"}, {u"甲", "1", "0"}});
  // Sorted by account, 甲 with account 1 moves ahead of 乙 although it was added second, and its
  // missing amount must be reported at row 1.
  d.table.SetIndex(IndexDef{"MyIndex", {{d.table.FieldIndex("xEacNbr"), false}}});
  const BatchCheckResult r = BatchCheck::Run(d.table, d.options);
  ASSERT_EQ(r.report.Problems().size(), 1u) << describe(r.report).toStdString();
  EXPECT_EQ(r.report.Problems()[0].where.row, 1);  // 甲 is shown first
}

TEST(BatchCheckTest, ManyRepeatsOfOneAccountNameTenAndCountTheRest) {
  Document d;
  DefineLaiPanTable(d.table);
  for (int i = 0; i < 15; ++i) testing::AddPayroll(d.table, {u"张三", "6222001", "100"});
  const BatchCheckResult r = BatchCheck::Run(d.table, d.options);
  ASSERT_FALSE(r.report.Problems().empty());
  // The first record names ten of the others, 2 to 11. The 14 is the number of all the others, 15
  // - 1, and not of the four left unnamed.
  EXPECT_TRUE(r.report.Problems()[0].message.contains(
      QStringLiteral("第2、3、4、5、6、7、8、9、10、11条记录等14条记录")))
      << r.report.Problems()[0].message.toStdString();
}

}  // namespace
}  // namespace ordal
