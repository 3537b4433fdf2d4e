/*
 * Exercises ShekouFormat in both directions over DBF files in a temporary folder. Read takes a
 * table into a data document, keeping FEE_DATE as the reference and reporting each bad record.
 * Write answers a bank return: it looks up the source table quelm.dbf in the output folder,
 * matches the returned accounts with it and writes succeeded and failed records to separate files.
 * The source must therefore be in place before answer() runs. The last test checks only how the
 * dialog's choices reach the writer.
 */
#include "porting/shekou_format.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

#include "datafiles/port_file_info.h"
#include "datafiles/port_format.h"
#include "datafiles/staged_import.h"
#include "dbf_bytes.h"
#include "feedback/import_report.h"
#include "feedback/scripted_progress.h"
#include "format_fixture.h"
#include "import_findings.h"
#include "named_command.h"
#include "porting/dbf_reader.h"
#include "porting/dbf_table.h"
#include "porting/dbf_writer.h"
#include "records/code_tables.h"
#include "records/layouts.h"
#include "records/record_table.h"
#include "text/gbk.h"
#include "text_bytes.h"

namespace ordal {
namespace {

struct Row {
  const char* name;
  const char* account;
  const char* amount;
  const char* feeDate;
};

// Makes a well-formed source table. Without FEE_DATE it is the table that the import refuses.
void writeShekou(const QString& file, const std::vector<Row>& rows, bool withFeeDate = true) {
  // CO_NO is 8 bytes wide, which is four Chinese characters in GBK.
  std::vector<DbfFieldDef> fields = {
      {"CO_NO", 'C', 8, 0}, {"CO_ACNO", 'C', 25, 0}, {"CO_FMAUNT", 'F', 13, 2}};
  if (withFeeDate) fields.push_back({"FEE_DATE", 'C', 8, 0});
  DbfWriter w(file, fields);
  for (const Row& r : rows) {
    w.SetField("CO_NO", g(r.name));
    w.SetField("CO_ACNO", r.account);
    w.SetField("CO_FMAUNT", r.amount);
    if (withFeeDate) w.SetField("FEE_DATE", r.feeDate);
    w.Append();
  }
  w.Commit();
}

class SktxFileTest : public FormatFixture {
 protected:
  void addReturn(RecordTable& t, const QByteArray& name, const QByteArray& account,
                 const char* amount, const QByteArray& reference, const QByteArray& error = {}) {
    t.Append();
    t.SetAsText(t.FieldIndex("zEacNam"), name);
    t.SetAsText(t.FieldIndex("zEacNbr"), account);
    // A failed record carries its amount as zCprAmt, a succeeded one as zTrxAmt. The choice goes
    // by the table's address, so t must be the fixture's own succeeded or failed.
    t.SetAsCurrency(t.FieldIndex(&t == &failed ? "zCprAmt" : "zTrxAmt"), Currency::Parse(amount));
    t.SetAsText(t.FieldIndex("zCprAct"), reference);
    if (&t == &failed) t.SetAsText(t.FieldIndex("zErrTxt"), error);
    t.Post();
  }

  // Names only the two output files. The source table is found through their folder, so a test has
  // to write it there first.
  uint8_t answer() {
    ShekouFormat opr;
    opr.ProgressDlg = &progress;
    opr.FileKind = kPayrollReturn;
    opr.PrimaryTable = &succeeded;
    opr.SecondaryTable = &failed;
    opr.FileName = path("STK1.dbf");
    opr.SecondFileName = path("STK2.dbf");
    opr.Write();
    failMessage = opr.FailMessage;
    return opr.Status;
  }

  // Each record's fields joined by "/".
  static QList<QByteArray> records(const QString& file) {
    QList<QByteArray> out;
    DbfReader r(file);
    for (r.First(); !r.Eof(); r.Next()) {
      QByteArray line;
      for (const char* f : {"CO_NO", "CO_ACNO", "CO_FMAUNT", "FEE_DATE", "CO_CKST"})
        line += r.FieldText(f) + "/";
      out.append(line);
    }
    return out;
  }

  QString failMessage;
};

TEST_F(SktxFileTest, ImportStoresTheFeeDateAsReference) {
  writeShekou(path("in.dbf"),
              {{"甲", "1234567802", "10.5", "200903"}, {"乙", "6222000011112222", "1", "200904"}});
  ShekouFormat opr;
  opr.ProgressDlg = &progress;
  opr.FileKind = kWithholdingData;
  opr.PrimaryTable = &data;
  opr.FileName = path("in.dbf");
  opr.Read();
  ASSERT_EQ(opr.Status, kStatusOk) << opr.FailMessage.toStdString();
  ASSERT_EQ(data.RecordCount(), 2);
  // The ten-digit 1234567802 loses its last two digits, the currency code of the older files, and
  // is stored as 12345678.
  EXPECT_EQ(data.TextAt(0, data.FieldIndex("xEacNbr")), "12345678");
  EXPECT_EQ(data.TextAt(0, data.FieldIndex("xCprAct")), "200903");
  EXPECT_EQ(data.TextAt(1, data.FieldIndex("xEacNam")), g("乙"));
  EXPECT_EQ(opr.AmountTotal, Currency::Parse("11.5"));
}

// Every problem of a table written by another program, each at its record; the good
// records are taken, and only they.
TEST_F(SktxFileTest, ImportNamesEveryProblemAtItsRecord) {
  // Raw bytes are laid out here so that a record can carry a deletion mark and a broken GBK
  // character. The amount is of type N where writeShekou uses F, and both are read.
  const std::vector<testing::DbfFieldBytes> layout = {{"CO_NO", 'C', 8, 0},
                                                      {"CO_ACNO", 'C', 25, 0},
                                                      {"CO_FMAUNT", 'N', 13, 2},
                                                      {"FEE_DATE", 'C', 8, 0}};
  // In the fourth record the literal is split after \xFF because a hex escape would otherwise take
  // in the digits "01" as well.
  const struct {
    QByteArray name, account, amount, feeDate;
    bool deleted;
    const char* finding;  // "severity|column|start of the message"; empty: none
  } cases[] = {
      {g("甲"), "6222000011112222", "10.50", "200903", false, ""},
      {g("乙"), "1234567802", "1", "200904", false,
       "warning|账号|账号 \"1234567802\"：旧版文件账号末尾的币种代码已去掉"},
      {g("丙"), "6222000011113333", "-1", "200905", false, "error|金额|金额 \"-1\" 不能导入："},
      {g("丁"), "6222000011114444", "2",
       "20\xFF"
       "01",
       false, "error|参考号|参考号 \"20"},
      {"", "", "", "", false, "left-out||第5条记录为空记录，未导入."},
      {g("戊"), "6222000011115555", "3", "200906", true, "left-out||第6条记录带删除标记，未导入."},
      {g("己"), "6222000011116666", "", "200907", false, "error|金额|金额为空，该记录不能导入."},
  };
  testing::DbfTableBytes table{layout, {}, {}};
  // The deletion marks run parallel to the records, so both lists must grow together.
  for (const auto& c : cases) {
    table.records.push_back({c.name, c.account, c.amount, c.feeDate});
    table.deleted.push_back(c.deleted);
  }
  QFile file(path("in.dbf"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(testing::DbfBytes(table));
  file.close();

  StagedImport staged(data);
  ShekouFormat opr;
  opr.ProgressDlg = &progress;
  opr.FileKind = kPayrollData;
  opr.PrimaryTable = &staged.Table();
  opr.FileName = path("in.dbf");
  opr.Read();
  ASSERT_EQ(opr.Status, kStatusOk) << opr.FailMessage.toStdString();
  // Findings count from 1 over the physical records. Empty and deleted ones keep their number, so
  // a finding points to the same record that another DBF program shows.
  for (int i = 0; i < int(std::size(cases)); ++i) {
    SCOPED_TRACE(i + 1);
    const QStringList found = testing::FindingsAt(opr.Report, i + 1);
    // An empty text demands silence: the first record must give no finding at all.
    if (!*cases[i].finding) {
      EXPECT_EQ(found, QStringList());
    } else {
      ASSERT_EQ(found.size(), 1) << found.join('\n').toStdString();
      EXPECT_TRUE(found[0].startsWith(u(cases[i].finding))) << found[0].toStdString();
    }
  }
  const RecordTable& t = staged.Table();
  // Only records 1 and 2 are taken. The second has a warning, which does not keep it out, and
  // 10.50 + 1 gives the 11.5 below.
  ASSERT_EQ(t.RecordCount(), 2);
  EXPECT_EQ(t.TextAt(1, t.FieldIndex("xEacNbr")), "12345678");
  EXPECT_EQ(t.TextAt(1, t.FieldIndex("xCprAct")), "200904");
  EXPECT_EQ(opr.AmountTotal, Currency::Parse("11.5"));
  EXPECT_EQ(opr.Report.TakenRecords(), 2);
  EXPECT_EQ(opr.Report.TakenAmount(), Currency::Parse("11.5"));
}

// The choice of 清空现有数据 is handed on, never carried out by the operator: a failed or
// cancelled import leaves the document's records as they were.
TEST_F(SktxFileTest, FailedOrCancelledImportLeavesTheDocument) {
  data.Append();
  data.SetAsText(data.FieldIndex("xEacNam"), g("老"));
  data.SetAsText(data.FieldIndex("xTrxAmt"), "5");
  data.Post();
  writeShekou(path("in.dbf"),
              {{"甲", "1", "1", "A"}, {"乙", "2", "2", "B"}, {"丙", "3", "3", "C"}});
  writeShekou(path("nofee.dbf"), {{"甲", "1", "1", ""}}, false);
  const PortCommand& command = NamedCommand("miSKTXTo");
  PortFileInfo answer = PortFileInfoFor(command);
  EXPECT_EQ(answer.Title, u("读取DBF文件"));
  EXPECT_EQ(answer.Option, 0);
  answer.FileName = path("in.dbf");
  answer.ClearData = true;
  // The reader is only built, not run. It carries the wish to clear in ClearExisting, and the
  // document still has its record.
  const auto asking = ShekouFormat::Port().NewReader(kPayrollData, SettingsFrom(command, answer));
  asking->ProgressDlg = &progress;
  EXPECT_EQ(asking->FileName, path("in.dbf"));
  EXPECT_TRUE(asking->ClearExisting);
  EXPECT_EQ(data.RecordCount(), 1);

  // The first round fails on the missing FEE_DATE, the second is cancelled after two messages.
  // ClearExisting is set in both.
  for (const bool cancel : {false, true}) {
    StagedImport staged(data);
    ShekouFormat opr;
    opr.ProgressDlg = &progress;
    opr.FileKind = kPayrollData;
    opr.PrimaryTable = &staged.Table();
    opr.FileName = path(cancel ? "in.dbf" : "nofee.dbf");
    opr.ClearExisting = true;
    // Set anew in each round, as progress is shared between them; -1 means no cancel.
    progress.CancelAfterMessages(cancel ? 2 : -1);
    opr.Read();
    EXPECT_EQ(opr.Status, cancel ? kStatusCancelled : kStatusFailed);
    // The staged table must be empty after a cancel too, so no half-read set of records is left
    // for a caller to store.
    EXPECT_EQ(staged.Table().RecordCount(), 0);
    ASSERT_EQ(data.RecordCount(), 1);
    EXPECT_EQ(data.TextAt(0, data.FieldIndex("xEacNam")), g("老"));
    EXPECT_EQ(data.TextAt(0, data.FieldIndex("xTrxAmt")), "5");
  }
}

TEST_F(SktxFileTest, ImportRefusesOtherTablesAndKinds) {
  writeShekou(path("old.dbf"), {{"甲", "1", "1", ""}}, false);
  ShekouFormat opr;
  opr.ProgressDlg = &progress;
  opr.FileKind = kPayrollData;
  opr.PrimaryTable = &data;
  opr.FileName = path("old.dbf");
  opr.Read();
  EXPECT_EQ(opr.Status, kStatusFailed);
  EXPECT_EQ(opr.FailMessage, u("DBF文件中没有字段 FEE_DATE"));
  EXPECT_EQ(data.RecordCount(), 0);
  // No table is set on this operator: the kind is refused with its own message before one is
  // needed.
  ShekouFormat batch;
  batch.ProgressDlg = &progress;
  batch.FileKind = kBatchData;
  batch.FileName = path("old.dbf");
  EXPECT_FALSE(ShekouFormat::Port().Reads(kBatchData));
  batch.Read();
  EXPECT_EQ(batch.FailMessage, u("该文件类型不支持从DBF文件读取."));
}

TEST_F(SktxFileTest, AnswerWritesTheSourceAccounts) {
  // The upper-case name is found here and the lower-case one in the other tests, so the lookup
  // must accept both, also where file names are case-sensitive.
  writeShekou(path("QUELM.DBF"),
              {{"甲", "111", "10", "A1"}, {"乙", "222", "20", "A2"}, {"丙", "333", "30", "A3"}});
  // 88333 matches the source account 333 behind a prefix, and the answer writes 333. The
  // five-character name takes 10 bytes and is cut to the four characters that fit in 8.
  addReturn(succeeded, g("丙丙丙丙丙"), "88333", "30", "A3");
  addReturn(succeeded, g("甲"), "111", "10", "A1");
  addReturn(failed, g("乙"), "222", "20", "A2", g("(E000001)"));
  ASSERT_EQ(answer(), kStatusOk) << failMessage.toStdString();
  // The answer keeps the order of the return, with A3 before A1, and not that of the source table.
  EXPECT_EQ(records(path("STK1.dbf")),
            (QList<QByteArray>{g("丙丙丙丙/333/30.00/A3/Y/"), g("甲/111/10.00/A1/Y/")}));
  // The last field tells the outcome: Y for a succeeded record, otherwise a letter from the error
  // text. (E000001) gives A, (E000003) gives C in the next test, and a text without such a code
  // gives O.
  EXPECT_EQ(records(path("STK2.dbf")), (QList<QByteArray>{g("乙/222/20.00/A2/A/")}));
  DbfReader layout(path("STK1.dbf"));
  // A DBF header has 32 bytes, then 32 for each of the five fields and one closing byte, 193 in
  // all.
  EXPECT_EQ(layout.Header().headerLength, 32 * 5 + 33);
  // One byte for the deletion mark plus the widths 8 + 25 + 13 + 8 + 1 makes 56.
  EXPECT_EQ(layout.Header().recordLength, 56);
  EXPECT_EQ(progress.Caption(), QDir::toNativeSeparators(dir.path() + "/") + "STK1.dbf STK2.dbf");
  EXPECT_EQ(progress.Title(), u("写入DBF文件"));
}

TEST_F(SktxFileTest, AnswerComparesTheAccountsAsImported) {
  // The import keeps eight digits of 1234567802 and sixteen of an eighteen-character account;
  // the bank returns those, with or without a prefix, and the answer writes the table's own.
  writeShekou(path("quelm.dbf"), {{"甲", "1234567802", "10", "A1"},
                                  {"乙", "622200001111222201", "20", "A2"},
                                  {"丙", "6222-0000-3333", "30", "A3"}});
  // The source account has 18 characters, and its first sixteen equal the returned one. The answer
  // still writes all 18.
  addReturn(succeeded, g("乙"), "6222000011112222", "20", "A2");
  // 1234567802 is compared as 12345678, which the returned 8812345678 ends with.
  addReturn(succeeded, g("甲"), "8812345678", "10", "A1");
  // The hyphens of 6222-0000-3333 are ignored in the comparison but kept in the answer.
  addReturn(failed, g("丙"), "622200003333", "30", "A3", g("(E000003)"));
  ASSERT_EQ(answer(), kStatusOk) << failMessage.toStdString();
  EXPECT_EQ(records(path("STK1.dbf")), (QList<QByteArray>{g("乙/622200001111222201/20.00/A2/Y/"),
                                                          g("甲/1234567802/10.00/A1/Y/")}));
  EXPECT_EQ(records(path("STK2.dbf")), (QList<QByteArray>{g("丙/6222-0000-3333/30.00/A3/C/")}));
}

TEST_F(SktxFileTest, AccountsRunOutOrDoNotMatch) {
  writeShekou(path("quelm.dbf"), {{"甲", "111", "10", ""}});
  addReturn(succeeded, "A", "111", "10", "");
  addReturn(succeeded, "B", "999", "10", "");
  ASSERT_EQ(answer(), kStatusOk) << failMessage.toStdString();
  // A uses up the only source account. With none left, B is written with an empty account and the
  // answer still succeeds.
  EXPECT_EQ(records(path("STK1.dbf")), (QList<QByteArray>{"A/111/10.00//Y/", "B//10.00//Y/"}));

  // Now 111 is still unused when 999 is looked up, so the missing match is an error and not a case
  // of accounts running out.
  succeeded.Clear();
  // The bytes of the answer just written. The failing run below must leave that file exactly as it
  // is.
  const QByteArray before = [this] {
    QFile f(path("STK1.dbf"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }();
  addReturn(succeeded, "B", "999", "10", "");
  EXPECT_EQ(answer(), kStatusFailed);
  EXPECT_EQ(failMessage, u("在回盘中无法找到999."));
  QFile f(path("STK1.dbf"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), before);
}

TEST_F(SktxFileTest, OnlyTheFailedTableStillFindsTheSource) {
  writeShekou(path("quelm.dbf"), {{"甲", "111", "10", ""}});
  addReturn(failed, "A", "111", "10", "", "x");
  // FileName and PrimaryTable stay unset, so the source folder has to come from SecondFileName.
  ShekouFormat opr;
  opr.ProgressDlg = &progress;
  opr.FileKind = kPayrollReturn;
  opr.SecondaryTable = &failed;
  opr.SecondFileName = path("STK2.dbf");
  opr.Write();
  ASSERT_EQ(opr.Status, kStatusOk) << opr.FailMessage.toStdString();
  EXPECT_EQ(records(path("STK2.dbf")), (QList<QByteArray>{"A/111/10.00//O/"}));
  // Without a succeeded table its file must not be created, not even an empty one, and the caption
  // names only STK2.dbf.
  EXPECT_FALSE(QFile::exists(path("STK1.dbf")));
  EXPECT_EQ(progress.Caption(), QDir::toNativeSeparators(dir.path() + "/") + "STK2.dbf");
}

TEST_F(SktxFileTest, ReturnDialogAsksForTheSourceFolder) {
  const PortCommand& command = NamedCommand("miToSKTX");
  ASSERT_TRUE(AsksForReturnFiles(command, kPayrollReturn));
  ReturnExportFileInfo seen = ReturnExportFileInfoFor(command, true, true);
  EXPECT_EQ(seen.Title, u("选择原始来盘DBF文件目录"));
  EXPECT_EQ(seen.Extension, u(".dbf"));
  // The user picks a folder, not a file: the one with the original source table, where the answers
  // are written too.
  EXPECT_EQ(seen.FolderMode, kPortFolderMode);
  EXPECT_TRUE(seen.ExportSucc && seen.ExportFail && !seen.ChooseTables);
  seen.Folder = QStringLiteral("/d/");
  seen.SuccFileName = QStringLiteral("STK1.dbf");
  seen.FailFileName = QStringLiteral("STK2.dbf");
  // Turning off the failed part must leave SecondFileName empty although the dialog still holds a
  // name for it, while FileName is the folder and STK1.dbf joined.
  seen.ExportFail = false;
  const auto opr = ShekouFormat::Port().NewWriter(kPayrollReturn, SettingsFrom(command, seen));
  opr->ProgressDlg = &progress;
  EXPECT_EQ(opr->FileName, QStringLiteral("/d/STK1.dbf"));
  EXPECT_TRUE(dynamic_cast<ShekouFormat&>(*opr).SecondFileName.isEmpty());
}

}  // namespace
}  // namespace ordal
