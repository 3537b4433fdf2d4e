/*
 * Runs FileFormat's Read and Write around a worker lambda and checks what the base class adds:
 * status, fail message, notices, disabled table controls, and for a failed or cancelled read the
 * removal of the records it added. The remaining tests cover the helpers that formats build on,
 * which cut a table to a record count, list the field names of a layout, and map layout columns to
 * the fields of a given table. Tables and operators are local to each test, and runs report to the
 * fixture's scripted progress.
 */
#include "datafiles/file_format.h"

#include <gtest/gtest.h>

#include <functional>

#include "datafiles/column_map.h"
#include "feedback/scripted_progress.h"
#include "feedback/silent_progress.h"
#include "records/layouts.h"
#include "records/record_table.h"
#include "text/conversion_error.h"
#include "text/ordal_error.h"

namespace ordal {
namespace {

// A scripted progress dialog for one test.
class FileOprTest : public ::testing::Test {
 protected:
  ScriptedProgress progress;
};

// Names count from N0 again on each call, so a second call repeats them, and all records of a call
// share one account. The table must have xEacNam and xEacNbr, as the indexes found are used
// unchecked.
void appendRecords(RecordTable& table, int count, const QByteArray& account = "6225") {
  const int name = table.FieldIndex("xEacNam");
  const int acct = table.FieldIndex("xEacNbr");
  for (int i = 0; i < count; ++i) {
    table.Append();
    table.SetAsText(name, "N" + QByteArray::number(i));
    table.SetAsText(acct, account);
    table.Post();
  }
}

// An operator whose worker is a test's lambda.
class LambdaOpr : public FileFormat {
 public:
  // Serves both directions; the test picks one by calling Read or Write. It has to be set first,
  // because calling an empty std::function throws.
  std::function<bool(LambdaOpr&)> work;
  bool DoRead() override { return work(*this); }
  bool DoWrite() override { return work(*this); }
  using FileFormat::CancelRequested;
};

TEST_F(FileOprTest, ConstructionState) {
  LambdaOpr opr;
  EXPECT_EQ(opr.FileKind, kKindUndecided);
  EXPECT_EQ(opr.Status, kStatusOk);
  // No process-wide dialog: a caller that gives no sink gets the silent one.
  EXPECT_EQ(opr.ProgressDlg, &SilentProgress::Instance());
  // Asked before PrimaryFields() is used, since an append through that accessor turns the answer
  // to true.
  EXPECT_FALSE(opr.HasPrimaryFields());
  EXPECT_FALSE(opr.HasHeaderValues());
  opr.PrimaryFields().append("x");
  EXPECT_TRUE(opr.HasPrimaryFields());
}

TEST_F(FileOprTest, KindAnswers) {
  struct Case {
    uint8_t kind;
    bool name, accounts;
  };
  // The two answers are independent: kind 3 has a name field but no account check. Kind 6 lies
  // outside the kinds that have a layout and gets false for both.
  for (const Case c : {Case{0, true, true}, Case{1, true, true}, Case{2, false, false},
                       Case{3, true, false}, Case{4, false, false}, Case{6, false, false}}) {
    LambdaOpr opr;
    opr.ProgressDlg = &progress;
    opr.FileKind = c.kind;
    EXPECT_EQ(opr.HasNameField(), c.name) << int(c.kind);
    EXPECT_EQ(opr.ChecksAccounts(), c.accounts) << int(c.kind);
  }
}

TEST_F(FileOprTest, FailedReadRollsBackBothTables) {
  RecordTable primary, secondary;
  DefineLaiPanTable(primary);
  DefineLaiPanTable(secondary);
  // These 25 records are the level to return to. The ten added by the worker and its pending one
  // must go, and the secondary table falls from 4 back to 0.
  appendRecords(primary, 25);
  LambdaOpr opr;
  opr.ProgressDlg = &progress;
  opr.FileKind = kPayrollData;
  opr.PrimaryTable = &primary;
  opr.SecondaryTable = &secondary;
  opr.work = [&](LambdaOpr& o) {
    EXPECT_TRUE(primary.ControlsDisabled());
    appendRecords(primary, 10);
    appendRecords(secondary, 4);
    primary.Append();  // pending when the failure comes
    o.Fail("坏了");
    return false;
  };
  opr.Read();
  EXPECT_EQ(opr.Status, kStatusFailed);
  EXPECT_EQ(opr.FailMessage, "坏了");
  EXPECT_EQ(progress.Status(), "坏了");
  EXPECT_EQ(primary.RecordCount(), 25);
  EXPECT_EQ(secondary.RecordCount(), 0);
  // Browse shows that the unposted append was given up as well, not only that the posted records
  // were removed.
  EXPECT_EQ(primary.State(), TableState::Browse);
  EXPECT_FALSE(primary.ControlsDisabled());
  EXPECT_FALSE(secondary.ControlsDisabled());
}

TEST_F(FileOprTest, EscapingErrorCountsAsFailureAndRollsBack) {
  RecordTable table;
  DefineLaiPanTable(table);
  appendRecords(table, 3);
  // The table outlives the loop, so each variant starts from what the rollback before it left: 3
  // records, not 5.
  for (int variant = 0; variant < 3; ++variant) {
    LambdaOpr opr;
    opr.ProgressDlg = &progress;
    opr.FileKind = kPayrollData;
    opr.PrimaryTable = &table;
    // The return type is spelled out because the body only throws; it would be deduced as void,
    // which does not fit a function returning bool.
    opr.work = [&](LambdaOpr&) -> bool {
      appendRecords(table, 2, "12A");
      if (variant == 0) throw ConversionError("\"abc\" 不是有效的金额");
      if (variant == 1) throw std::runtime_error("disk gone");
      // Has no text, so the message becomes the fixed one at the end of the expected list.
      throw OrdalError(QString());
    };
    opr.Read();
    EXPECT_EQ(opr.Status, kStatusFailed);
    const char* expected[] = {"\"abc\" 不是有效的金额", "disk gone", "未知错误."};
    EXPECT_EQ(opr.FailMessage, QString::fromUtf8(expected[variant]));
    EXPECT_EQ(table.RecordCount(), 3);
    EXPECT_FALSE(table.ControlsDisabled());
  }
}

TEST_F(FileOprTest, CancelledReadRollsBackSilently) {
  RecordTable table;
  DefineLaiPanTable(table);
  appendRecords(table, 5);
  progress.CancelAfterMessages(3);
  LambdaOpr opr;
  opr.ProgressDlg = &progress;
  opr.FileKind = kPayrollData;
  opr.PrimaryTable = &table;
  opr.work = [&](LambdaOpr& o) {
    for (int i = 0; i < 100; ++i) {
      // The worker polls once per record, and the scripted cancel ends the loop long before its
      // 100 rounds.
      if (o.CancelRequested()) break;
      appendRecords(table, 1, "X");
      o.NonDigitAccountSeen = true;
    }
    // Leaving the loop does not say why it ended, so the worker turns the sink's cancel into a
    // status. It then returns false, and the table goes back to its 5 records.
    if (o.ProgressDlg->Cancelled()) o.Status = kStatusCancelled;
    return o.Status == kStatusOk;
  };
  opr.Read();
  EXPECT_EQ(opr.Status, kStatusCancelled);
  EXPECT_EQ(table.RecordCount(), 5);
}

TEST_F(FileOprTest, NonDigitWarningOnlyAfterSuccessOfAccountKinds) {
  struct Case {
    uint8_t kind;
    bool succeed;
    bool warned;
  };
  // The notice needs both a kind that checks accounts and a successful read. The batch read
  // succeeds with the same 62A5 accounts and stays quiet; the failed payroll read does too, its
  // records having been rolled back.
  for (const Case c : {Case{kPayrollData, true, true}, Case{kWithholdingData, true, true},
                       Case{kBatchData, true, false}, Case{kPayrollData, false, false}}) {
    RecordTable table;
    DefineLaiPanTable(table);
    LambdaOpr opr;
    opr.ProgressDlg = &progress;
    opr.FileKind = c.kind;
    opr.PrimaryTable = &table;
    opr.NonDigitAccountSeen = true;  // Read starts from false
    opr.work = [&](LambdaOpr& o) {
      EXPECT_FALSE(o.NonDigitAccountSeen);
      appendRecords(table, 2, "62A5");
      o.NonDigitAccountSeen = true;
      if (!c.succeed) o.Fail("x");
      return c.succeed;
    };
    // The read only notes the warning; its caller shows it.
    opr.Read();
    if (c.warned) {
      ASSERT_EQ(opr.Notices.size(), 1) << int(c.kind);
      EXPECT_EQ(opr.Notices[0].Text,
                QString::fromUtf8("账号字段有非数字字符，请检查标记为红色的记录."));
      EXPECT_EQ(opr.Notices[0].Kind, MsgKind::Warning);
    } else {
      EXPECT_TRUE(opr.Notices.empty()) << int(c.kind);
    }
  }
}

// Unlike a read, a failed write takes no records back: the 4 from before and the 1 appended by the
// worker make 5. The controls are enabled again all the same.
TEST_F(FileOprTest, WriteKeepsRecordsAndReenablesControls) {
  RecordTable table;
  DefineLaiPanTable(table);
  appendRecords(table, 4);
  LambdaOpr opr;
  opr.ProgressDlg = &progress;
  opr.FileKind = kPayrollData;
  opr.PrimaryTable = &table;
  opr.work = [&](LambdaOpr& o) {
    EXPECT_TRUE(table.ControlsDisabled());
    appendRecords(table, 1);
    o.Fail("写失败");
    return false;
  };
  opr.Write();
  EXPECT_EQ(opr.Status, kStatusFailed);
  EXPECT_EQ(table.RecordCount(), 5);
  EXPECT_FALSE(table.ControlsDisabled());
}

TEST_F(FileOprTest, TruncateTable) {
  struct Case {
    int before, count, after;
  };
  // A count at or above the number of records changes nothing, zero or a negative count empties
  // the table, and 3 of 5 keeps N0 to N2.
  for (const Case c : {Case{5, 5, 5}, Case{5, 9, 5}, Case{5, 0, 0}, Case{5, -1, 0}, Case{5, 3, 3},
                       Case{0, 0, 0}}) {
    RecordTable table;
    DefineLaiPanTable(table);
    appendRecords(table, c.before);
    // A descending index must not change which records survive: the ones stored first.
    table.SetIndex(IndexDef{"MyIndex", {IndexKey{table.FieldIndex("xEacNam"), true}}});
    TruncateTable(&table, c.count);
    ASSERT_EQ(table.RecordCount(), c.after) << c.before << " " << c.count;
    // Back to stored order before the rows are compared with N0, N1 and so on.
    table.ClearIndex();
    for (int i = 0; i < c.after; ++i)
      EXPECT_EQ(table.TextAt(i, table.FieldIndex("xEacNam")), "N" + QByteArray::number(i));
    EXPECT_FALSE(table.ControlsDisabled());
  }
  TruncateTable(nullptr, 3);  // an absent table is no error
}

TEST_F(FileOprTest, LoadLayoutFieldNames) {
  // The leftover name has to disappear: each call replaces the list's content and does not add to
  // it.
  QList<QByteArray> names{"old"};
  LoadLayoutFieldNames(kPayrollReturn, false, names);
  EXPECT_EQ(names, (QList<QByteArray>{"zEacNam", "zEacNbr", "zTrxAmt", "zCprAmt", "zCprAct",
                                      "zErrTxt", "zTrxTxt", "zEacBnk", "zEacCty"}));
  // With the flag set, the return layout is the succeeded one, 7 names instead of 9.
  LoadLayoutFieldNames(kPayrollReturn, true, names);
  EXPECT_EQ(names.size(), 7);
  LoadLayoutFieldNames(kWithholdingData, true, names);
  EXPECT_EQ(names, (QList<QByteArray>{"xEacNam", "xEacNbr", "xTrxAmt", "xCprAct", "xTrxTxt",
                                      "xEacBnk", "xEacCty"}));
  LoadLayoutFieldNames(kBatchData, true, names);
  // Fatal on a mismatch, because an element is read by position next.
  ASSERT_EQ(names.size(), 23);
  EXPECT_EQ(names[9], "XISUDAT");
  LoadLayoutFieldNames(kBatchReturn, false, names);
  EXPECT_EQ(names.last(), "zErrTxt");
  // No layout belongs to 5, so the list is emptied and does not keep the names of the call before.
  LoadLayoutFieldNames(5, true, names);
  EXPECT_TRUE(names.isEmpty());
}

// A table with the given fields, in that order.
void defineFields(RecordTable& table, const QList<QByteArray>& names) {
  // Drops any earlier definition, so a table that already has fields can be defined again, as the
  // referral test does.
  table.ClearFields();
  for (const QByteArray& n : names) {
    FieldDef def;
    def.name = n;
    def.type = n.toUpper().contains("AMT") ? FieldType::Currency : FieldType::Text;
    def.size = def.type == FieldType::Text ? 40 : 0;
    // The added character tells a caption taken from the table apart from one that comes from the
    // layout.
    def.title = QString::fromLatin1(n) + QStringLiteral("题");
    table.AddField(def);
  }
  table.Open();
}

// Reduces a column map to its field indexes. -1 marks a column with no field in the table, and -2
// the amount column whose field was given to the original-amount column.
std::vector<int> indexesOf(const FieldInfos& infos) {
  std::vector<int> out;
  for (const FieldInfo& i : infos) out.push_back(i.FieldIndex);
  return out;
}

TEST_F(FileOprTest, ColumnMapFindsFieldsWithoutRegardToCase) {
  RecordTable table;
  defineFields(table, {"XTRXAMT", "xeacnam", "other"});
  FieldInfos infos;
  ASSERT_EQ(BuildColumnMap(table, kPayrollData, true, infos), 7);
  // The name column finds xeacnam at field 1 and the amount column XTRXAMT at field 0. "other"
  // belongs to no column and is left out.
  EXPECT_EQ(indexesOf(infos), (std::vector<int>{1, -1, 0, -1, -1, -1, -1}));
  EXPECT_EQ(infos[0].DisplayName, "户名");
  EXPECT_EQ(infos[2].DisplayName, "金额");
  EXPECT_EQ(BuildColumnMap(table, 5, true, infos), 0);
  EXPECT_TRUE(infos.empty());
}

TEST_F(FileOprTest, ColumnMapReturnWithoutOriginalAmount) {
  RecordTable table;
  // zCprAmt is absent. Field 2, zTrxAmt, therefore goes to column 3, the original amount, and
  // column 2 is marked -2. zErrTxt, field 3, lands in column 5 as usual.
  defineFields(table, {"zEacNam", "zEacNbr", "zTrxAmt", "zErrTxt"});
  FieldInfos infos;
  ASSERT_EQ(BuildColumnMap(table, kPayrollReturn, false, infos), 9);
  // zTrxAmt is carried by the original-amount column.
  EXPECT_EQ(indexesOf(infos), (std::vector<int>{0, 1, -2, 2, -1, 3, -1, -1, -1}));
  EXPECT_EQ(infos[2].DisplayName, "成功金额");
  EXPECT_EQ(infos[3].DisplayName, "原始金额");

  RecordTable full;
  DefineHuiPanTable(full, false);
  ASSERT_EQ(BuildColumnMap(full, kPayrollReturn, false, infos), 9);
  EXPECT_EQ(indexesOf(infos), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));

  // The succeeded layout has no original-amount column: nothing moves.
  ASSERT_EQ(BuildColumnMap(table, kPayrollReturn, true, infos), 7);
  EXPECT_EQ(infos[2].FieldIndex, 2);
}

TEST_F(FileOprTest, ColumnMapAppendsReferralFieldsOfBatchTables) {
  RecordTable table;
  DefineBatchLaiPanTable(table);
  const int base = table.FieldCount();
  QList<QByteArray> names;
  for (int i = 0; i < base; ++i) names.append(table.Field(i).name);
  // These become fields base, base + 1 and base + 2. The mixed-case Xrfrtyp does not match, so the
  // map gains two columns, pointing at base and base + 2.
  names << "XRFRNBR"
        << "Xrfrtyp"
        << "XRFRSRC";
  defineFields(table, names);
  FieldInfos infos;
  ASSERT_EQ(BuildColumnMap(table, kBatchData, true, infos), base + 2);
  EXPECT_EQ(infos[size_t(base)].FieldIndex, base);  // table order, exact names only
  EXPECT_EQ(infos[size_t(base + 1)].FieldIndex, base + 2);
  // For a referral column the caption is the title of the table's own field.
  EXPECT_EQ(infos[size_t(base)].DisplayName, "XRFRNBR题");
  // Other kinds take no such columns.
  EXPECT_EQ(BuildColumnMap(table, kPayrollData, true, infos), 7);
}

}  // namespace
}  // namespace ordal
