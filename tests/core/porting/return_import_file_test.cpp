/*
 * Writes or opens bank return files, imports them through ReturnImportFormat and checks the
 * records taken, the findings and the totals. The path is writeReturn(), then import(), which
 * reads into a staged table and stores into data only after a successful read that took something.
 * import() copies report, message and total into the fixture, so the checks after it see the last
 * import. The dialog tests stop earlier: they build a reader from the settings and look at its
 * fields without reading.
 */
#include "porting/return_import_format.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "config/app_paths.h"
#include "config/settings.h"
#include "config_folder.h"
#include "datafiles/port_file_info.h"
#include "datafiles/port_format.h"
#include "datafiles/staged_import.h"
#include "feedback/import_problem.h"
#include "feedback/import_report.h"
#include "feedback/scripted_progress.h"
#include "named_command.h"
#include "records/layouts.h"
#include "records/record_table.h"
#include "text/gbk.h"
#include "text_bytes.h"

namespace ordal {
namespace {

class ReturnImportFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    DefineLaiPanTable(data);
    DefineHuiPanTable(succeeded, true);
    DefineHuiPanTable(failed, false);
  }

  // A null amount or an empty text leaves its field unset, which differs from passing "0". The
  // record counts only after Post.
  static void add(RecordTable& t, const QByteArray& name, const QByteArray& account,
                  const char* transacted, const char* original = nullptr,
                  const QByteArray& text = {}) {
    t.Append();
    t.SetAsText(t.FieldIndex("zEacNam"), name);
    t.SetAsText(t.FieldIndex("zEacNbr"), account);
    if (transacted) t.SetAsText(t.FieldIndex("zTrxAmt"), transacted);
    if (original) t.SetAsText(t.FieldIndex("zCprAmt"), original);
    if (!text.isEmpty()) t.SetAsText(t.FieldIndex("zTrxTxt"), text);
    t.Post();
  }

  // A payroll return in the system's own format, as the bank hands it back.
  QString writeReturn() {
    add(succeeded, g("甲"), "6222000000000001", "100");
    // The full-width comma in the name and the blanks in the account are both changed on import,
    // to 张三.李四 and 6222000000000002, so this record gives two warnings.
    add(succeeded, g("张三，李四"), "6222 0000 0000 0002", "20.5");
    add(failed, g("丙"), "6222000000000003", "0", "150");      // nothing paid
    add(failed, g("丁"), "6222000000000004", "150", "0");      // an older bank: amount only
    add(failed, g("戊"), "6222000000000005", "1000", "3000");  // partly paid
    add(failed, g("己"), "6222000000000006", "3000", "3000");  // paid in full
    add(failed, g("庚"), "6222000000000007", "3500", "3000");  // paid more than asked
    // 42 bytes are more than the 40 the data document's field takes, so the record is refused
    // rather than stored with a shortened text.
    add(failed, g("辛"), "6222000000000008", "0", "80", QByteArray(42, 'T'));  // text too wide
    QString file = dir.filePath(QStringLiteral("r.agh"));
    StandardFormat writer;
    writer.ProgressDlg = &progress;
    writer.FileName = file;
    writer.FileKind = kPayrollReturn;
    writer.AgreementNo = "0799999";
    writer.PrimaryTable = &succeeded;
    writer.SecondaryTable = &failed;
    writer.HeaderValues().SetValue("CnvNbr", "0799999");
    writer.HeaderValues().SetValue("CcyNbr", "10");
    writer.Write();
    EXPECT_EQ(writer.Status, kStatusOk) << writer.FailMessage.toStdString();
    return file;
  }

  // The import as the window runs it; stored into `data` when it succeeded and took any.
  uint8_t import(const QString& file, uint8_t kind, int32_t part, bool clear = false) {
    // The operator sees only the staged table. Whatever it does there, data changes only through
    // StoreInto below.
    StagedImport staged(data);
    ReturnImportFormat op;
    op.ProgressDlg = &progress;
    op.FileName = file;
    op.FileKind = kind;
    op.ReturnPart = part;
    op.PrimaryTable = &staged.Table();
    op.Read();
    // The operator ends with this call, so its results are copied out, for failed and cancelled
    // reads as well.
    report = op.Report;
    failMessage = op.FailMessage;
    amountTotal = op.AmountTotal;
    // A successful read that took no record leaves data alone even when clear is set, so clearing
    // cannot empty the document without a replacement.
    if (op.Status == kStatusOk && !staged.Table().IsEmpty()) staged.StoreInto(data, clear);
    return op.Status;
  }

  // A null amount shows as an empty last part, such as "周镕|6225880100000011|".
  QStringList records() const {
    QStringList rows;
    for (int r = 0; r < data.RecordCount(); ++r) {
      QStringList values;
      for (const char* f : {"xEacNam", "xEacNbr", "xTrxAmt"})
        values << FromGbk(data.TextAt(r, data.FieldIndex(f)));
      rows << values.join(QLatin1Char('|'));
    }
    return rows;
  }

  // "source place severity: message" of every finding.
  QStringList findings() const {
    QStringList found;
    for (const ImportProblem& p : report.Problems())
      found << QStringLiteral("%1 %2 %3: %4")
                   .arg(p.where.source, p.where.place, SeverityName(p.severity), p.message);
    return found;
  }

  // Values of all fields, record by record, so that an added, lost or altered record makes two
  // snapshots differ.
  QList<QByteArray> snapshot() const {
    QList<QByteArray> values;
    for (int r = 0; r < data.RecordCount(); ++r)
      for (int f = 0; f < data.FieldCount(); ++f) values << data.TextAt(r, f);
    return values;
  }

  ConfigFolder dir;
  // One progress object serves the writer and each import of a test, so a cancel set on it stays
  // in force until it is reset.
  ScriptedProgress progress;
  RecordTable data, succeeded, failed;
  ImportReport report;
  QString failMessage;
  Currency amountTotal;
};

// 导入失败数据 asks again for what is still owed: 原始金额 − 成功金额, with a warning for each
// partly paid record; a record the bank paid nothing of asks for its original amount.
TEST_F(ReturnImportFileTest, FailedRecordsAskForWhatIsStillOwed) {
  ASSERT_EQ(import(writeReturn(), kPayrollReturn, kReturnFailed), kStatusOk)
      << failMessage.toStdString();
  EXPECT_EQ(records(), QStringList({u("丙|6222000000000003|150"), u("丁|6222000000000004|150"),
                                    u("戊|6222000000000005|2000")}));
  // 150 and 150 asked in full, plus 3000 − 1000 = 2000 for the partly paid record, make 2300.
  EXPECT_EQ(amountTotal, Currency::FromUnits(2300));
  EXPECT_EQ(report.TakenRecords(), 3);
  EXPECT_EQ(report.TakenAmount(), Currency::FromUnits(2300));
  const QStringList expected = {
      u("失败 第3条记录 warning: 原始金额 3,000.00，已成功 1,000.00：导入未付的 2,000.00"),
      u("失败 第4条记录 left-out: 原始金额 3,000.00 已全部成功（成功金额 3,000.00），没有未付的"
        "金额，未导入."),
      u("失败 第5条记录 error: 成功金额 3,500.00 大于原始金额 3,000.00，不能导入."),
      u("失败 第6条记录 error: 交易摘要 \"TTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTT\" "
        "长度为42字节，超过该栏的40字节（一个汉字占2字节），不能截断"),
  };
  // Findings count records from 1 within the failed table. Records 1 and 2 are taken without a
  // word, so the list starts at record 3.
  EXPECT_EQ(findings(), expected);
  const ImportProblem& partly = report.Problems()[0];
  EXPECT_EQ(partly.where.column, u("原始金额"));
  // The finding shows the original amount as the value and the amount really stored, 3,000.00 −
  // 1,000.00, as what it became.
  EXPECT_EQ(partly.value, u("3,000.00"));
  EXPECT_EQ(partly.after, u("2,000.00"));
}

TEST_F(ReturnImportFileTest, PartsOfAPayrollReturn) {
  const QString file = writeReturn();
  // 100 + 20.5 = 120.5 from the two succeeded records and 2300 from three of the six failed ones;
  // both parts together give 2 + 3 = 5 records and 2420.5.
  const struct {
    int32_t part;
    int records;
    const char* amount;
  } cases[] = {
      {kReturnSucceeded, 2, "120.5"}, {kReturnFailed, 3, "2300"}, {kReturnAll, 5, "2420.5"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.part);
    // import() does not clear by default, so the records of the round before must go first or the
    // count would include them.
    data.Clear();
    ASSERT_EQ(import(file, kPayrollReturn, c.part), kStatusOk) << failMessage.toStdString();
    EXPECT_EQ(data.RecordCount(), c.records);
    EXPECT_EQ(report.TakenRecords(), c.records);
    EXPECT_EQ(report.TakenAmount(), Currency::Parse(c.amount));
    // The succeeded name and account are told as changed, never changed in silence.
    const bool withSucceeded = c.part != kReturnFailed;
    // One warning is for the comma in the name, the other for the blanks in the account. Reading
    // only the failed part must not bring up either.
    EXPECT_EQ(findings().filter(u("成功 第2条记录 warning")).size(), withSucceeded ? 2 : 0);
  }
  data.Clear();
  ASSERT_EQ(import(file, kPayrollReturn, kReturnSucceeded), kStatusOk);
  EXPECT_EQ(records(),
            QStringList({u("甲|6222000000000001|100"), u("张三.李四|6222000000000002|20.5")}));
}

// The older XML return, through the standard reader like any return file.
TEST_F(ReturnImportFileTest, XmlReturnAsksForWhatIsStillOwedToo) {
  ASSERT_EQ(
      import(QStringLiteral(ORDAL_TEST_DATA_DIR "/xml/return.agh"), kPayrollReturn, kReturnFailed),
      kStatusOk)
      << failMessage.toStdString();
  // 李喆: no original and nothing paid; 赵四: 50.006 asked (50.01), 30 paid; 钱五: 7.5 asked.
  EXPECT_EQ(records(),
            QStringList({u("赵四|6225880100000004|20.01"), u("钱五|6225880100000005|7.5")}));
  // The first finding refuses 李喆, who has no amount to ask for. The second tells of 赵四, where the
  // rounded 50.01 less 30.00 leaves 20.01. 钱五 is owed everything and gets no finding.
  ASSERT_EQ(report.Problems().size(), 2u);
  EXPECT_EQ(report.Problems()[0].where.row, 1);
  EXPECT_EQ(report.Problems()[0].severity, ProblemSeverity::Error);
  EXPECT_EQ(report.Problems()[1].message, u("原始金额 50.01，已成功 30.00：导入未付的 20.01"));
}

TEST_F(ReturnImportFileTest, BatchReturnGivesItsOpenedAccounts) {
  // The part makes no difference to a batch return: each choice gives the same single record.
  for (const int32_t part : {kReturnSucceeded, kReturnFailed, kReturnAll}) {
    data.Clear();
    ASSERT_EQ(
        import(QStringLiteral(ORDAL_TEST_DATA_DIR "/xml/batch_return.bth"), kBatchReturn, part),
        kStatusOk)
        << failMessage.toStdString();
    EXPECT_EQ(records(), QStringList(u("周镕|6225880100000011|")));
    // An opened account brings no amount, and the field must stay null rather than become zero.
    // That is no finding either.
    EXPECT_TRUE(data.IsNullAt(0, data.FieldIndex("xTrxAmt")));
    EXPECT_TRUE(report.IsEmpty());
    EXPECT_EQ(report.TakenRecords(), 1);
  }
}

// A file that is no return fails, a cancel stops: the document keeps every record, also when
// 清空现有数据 was chosen.
TEST_F(ReturnImportFileTest, FailedOrCancelledImportLeavesTheDocument) {
  const QString file = writeReturn();
  // The document starts with one stored record, so a wrongly applied clear or a partial store
  // would show in the snapshot.
  data.Append();
  data.SetAsText(data.FieldIndex("xEacNam"), g("老"));
  data.SetAsText(data.FieldIndex("xTrxAmt"), "5");
  data.Post();
  const QList<QByteArray> before = snapshot();
  // A payroll data file under the return's extension: the name fits, so the refusal has to come
  // from the content.
  QFile::copy(QStringLiteral(ORDAL_TEST_DATA_DIR "/xml/payroll.agf"), dir.filePath("data.agh"));
  for (const bool clear : {false, true}) {
    EXPECT_EQ(import(dir.filePath("data.agh"), kPayrollReturn, kReturnAll, clear), kStatusFailed);
    EXPECT_FALSE(failMessage.isEmpty());
    EXPECT_EQ(snapshot(), before);
    // The reverse case: a sound payroll return read as a batch return fails on its kind.
    EXPECT_EQ(import(file, kBatchReturn, kReturnAll, clear), kStatusFailed);
    EXPECT_EQ(failMessage, u("文件类型不匹配，或文件损坏."));
    EXPECT_EQ(snapshot(), before);
    // The cancel strikes during the read, after two progress messages. It is switched off with -1
    // afterwards, because the next round expects its first import to fail and not to be cancelled.
    progress.CancelAfterMessages(2);
    EXPECT_EQ(import(file, kPayrollReturn, kReturnAll, clear), kStatusCancelled);
    progress.CancelAfterMessages(-1);
    EXPECT_EQ(snapshot(), before);
  }
}

// The .agh offers its parts; 清空现有数据 is handed on: the document's records go only when
// the imported ones are stored.
TEST_F(ReturnImportFileTest, TheDialogChoosesThePartAndTheClearing) {
  const PortCommand& command = NamedCommand("miHuiPanTo");
  PortFileInfo asked = PortFileInfoFor(command);
  EXPECT_EQ(asked.Title, u("读取回盘文件"));
  EXPECT_EQ(asked.Filter, u("代发代扣银行返回数据文件(*.agh)|*.agh"));
  EXPECT_EQ(asked.DefaultExt, u(".agh"));
  EXPECT_EQ(asked.ForRead, 1);
  EXPECT_EQ(asked.Option, 0);
  // This is what makes the dialog offer the parts; the batch return below answers false and gets
  // no choice.
  EXPECT_TRUE(IsReturnPartMode(asked));
  data.Append();
  data.SetAsText(data.FieldIndex("xEacNam"), "A");
  data.Post();
  data.Append();  // a pending record stays pending
  const struct {
    int32_t part;
    bool clear;
  } cases[] = {{kReturnFailed, false}, {kReturnAll, true}, {kReturnSucceeded, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.part);
    asked.FileName = QStringLiteral("/tmp/r.agh");
    asked.ClearData = c.clear;
    asked.Option = c.part;
    // NewReader only builds the operator. Read is not called, so the path need not exist.
    const auto op = ReturnImportFormat::Port().NewReader(
        kWithholdingData, SettingsFrom(command, asked), command.SourceKind);
    const auto& r = dynamic_cast<const ReturnImportFormat&>(*op);
    EXPECT_EQ(r.FileName, QStringLiteral("/tmp/r.agh"));
    EXPECT_EQ(r.ReturnPart, c.part);
    EXPECT_EQ(r.ClearExisting, c.clear);
    // The two kinds differ on purpose: FileKind is the command's source kind and says what is
    // read, DocumentKind is the kind of the document that takes the records.
    EXPECT_EQ(r.FileKind, kPayrollReturn);
    EXPECT_EQ(r.DocumentKind, kWithholdingData);
    // The pending record is not counted until it is posted, so the count is 1 while the table
    // stays in Insert state.
    EXPECT_EQ(data.RecordCount(), 1);
    EXPECT_EQ(data.State(), TableState::Insert);
  }
}

// A batch return offers no choice: a data document takes its succeeded records.
TEST_F(ReturnImportFileTest, BatchReturnTakesTheSucceededRecords) {
  const PortCommand& command = NamedCommand("miBatchTo");
  PortFileInfo asked = PortFileInfoFor(command);
  EXPECT_EQ(asked.Title, u("读取回盘文件"));
  EXPECT_EQ(asked.Filter, u("批量开户银行返回数据文件(*.bth)|*.bth"));
  EXPECT_EQ(asked.DefaultExt, u(".bth"));
  EXPECT_FALSE(IsReturnPartMode(asked));
  asked.FileName = QStringLiteral("/tmp/r.bth");
  // Settings may still carry a part although the dialog offers none. The reader drops it and ends
  // with kReturnSucceeded.
  asked.Option = kReturnAll;
  const auto op = ReturnImportFormat::Port().NewReader(kPayrollData, SettingsFrom(command, asked),
                                                       command.SourceKind);
  const auto& r = dynamic_cast<const ReturnImportFormat&>(*op);
  EXPECT_EQ(r.ReturnPart, kReturnSucceeded);
  EXPECT_EQ(r.FileKind, kBatchReturn);
  EXPECT_FALSE(r.ClearExisting);
}

TEST_F(ReturnImportFileTest, DataKindsAreRefused) {
  // NewReader still returns an operator for these kinds; the refusal comes from Read, as a failed
  // status with a message, and no record is staged.
  for (uint8_t kind : {uint8_t(kPayrollData), uint8_t(kBatchData), uint8_t(kKindUndecided)}) {
    SCOPED_TRACE(int(kind));
    StagedImport staged(data);
    PortSettings settings;
    settings.FileName = QStringLiteral("/tmp/r.agh");
    const auto op = ReturnImportFormat::Port().NewReader(kPayrollData, settings, kind);
    op->ProgressDlg = &progress;
    op->PrimaryTable = &staged.Table();
    op->Read();
    EXPECT_EQ(op->Status, kStatusFailed);
    EXPECT_EQ(op->FailMessage, u("文件类型错误，不能读取."));
    EXPECT_EQ(staged.Table().RecordCount(), 0);
  }
}

}  // namespace
}  // namespace ordal
