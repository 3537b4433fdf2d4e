#include "porting/text_file.h"

#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "datafiles/port_file_info.h"
#include "records/layouts.h"
#include "records/record_table.h"
#include "text/gbk.h"
#include "ui/scripted_progress.h"
#include "ui/scripted_prompter.h"

namespace ordal {
namespace {

QString u(const char* s) { return QString::fromUtf8(s); }
QByteArray g(const char* s) { return ToGbk(QString::fromUtf8(s)); }

const QString kNonDigitWarning = u("账号字段有非数字字符，请检查标记为红色的记录.");

// One record from texts in field order; a null entry (nullptr) leaves the field null.
void addRecord(RecordTable& table, std::initializer_list<const char*> values) {
  table.Append();
  int f = 0;
  for (const char* v : values) {
    if (v) table.SetAsText(f, g(v));
    ++f;
  }
  table.Post();
}

QByteArrayList rowOf(const RecordTable& table, int row) {
  QByteArrayList values;
  for (int f = 0; f < table.FieldCount(); ++f) values.append(table.TextAt(row, f));
  return values;
}

QList<QByteArrayList> rowsOf(const RecordTable& table) {
  QList<QByteArrayList> rows;
  for (int r = 0; r < table.RecordCount(); ++r) rows.append(rowOf(table, r));
  return rows;
}

QByteArray contentOf(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return "<missing>";
  return f.readAll();
}

QString dataFile(const char* name) { return QStringLiteral(ORDAL_TEST_DATA_DIR "/text/") + name; }
QString errorFile(const char* name) {
  return QStringLiteral(ORDAL_TEST_ERRORS_DIR "/text/") + name;
}

class TextFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    SetProgressDialog(&progress);
    SetPrompter(&prompter);
  }
  void TearDown() override {
    SetProgressDialog(nullptr);
    SetPrompter(nullptr);
    SetPortDialog({});
    SetReturnExportDialog({});
  }

  QString path(const QString& name) const { return dir.filePath(name); }
  QString put(const QString& name, const QByteArray& bytes) const {
    QFile f(path(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path(name);
  }

  // An import set up the way the document windows set it up.
  std::unique_ptr<TTextFileOpr> import(const QString& file, int kind, RecordTable& table,
                                       char separator,
                                       const std::function<void(TTextFileOpr&)>& set = {}) {
    auto op = std::make_unique<TTextFileOpr>();
    op->FileName = file;
    op->FileKind = uint8_t(kind);
    op->PrimaryTable = &table;
    op->Separator = separator;
    if (kind != kBatchData) op->PrimaryFields().append("AccField=xEacNbr");
    op->PrimaryFields().append("AmtField=xTrxAmt");
    if (set) set(*op);
    op->Read();
    return op;
  }

  std::unique_ptr<TTextFileOpr> exportTo(const QString& file, int kind, RecordTable* first,
                                         char separator, RecordTable* second = nullptr,
                                         const QString& secondFile = {}) {
    auto op = std::make_unique<TTextFileOpr>();
    op->FileName = file;
    op->SecondFileName = secondFile;
    op->FileKind = uint8_t(kind);
    op->PrimaryTable = first;
    op->SecondaryTable = second;
    op->Separator = separator;
    op->Write();
    return op;
  }

  QTemporaryDir dir;
  ScriptedProgress progress;
  ScriptedPrompter prompter;
};

// --- export -------------------------------------------------------------------------------

TEST_F(TextFileTest, PayrollRecordExportsSevenValuesEachFollowedByTheSeparator) {
  RecordTable table;
  DefineLaiPanTable(table);
  addRecord(table, {"张三", "12345678", "1234.5"});
  const auto op = exportTo(path("out.txt"), kPayrollData, &table, ',');
  ASSERT_EQ(op->Status, kStatusOk) << op->FailMessage.toStdString();
  EXPECT_EQ(contentOf(path("out.txt")), g("张三,12345678,1234.50,,,,,\r\n"));
  EXPECT_EQ(progress.Title(), u("写入Text文件"));
  EXPECT_EQ(progress.Caption(), path("out.txt"));
  EXPECT_EQ(op->RecordTotal, 1);
  EXPECT_EQ(progress.Position(), 1);
}

TEST_F(TextFileTest, ExportFollowsTheTablesCurrentOrderAndHasNoHeaderLine) {
  RecordTable table;
  DefineLaiPanTable(table);
  addRecord(table, {"乙", "2", "20", "R2", "工资", "建行", "深圳"});
  addRecord(table, {"甲", "1", "10.555", "R1", "奖金"});
  table.SetIndex(IndexDef{"MyIndex", {IndexKey{1, false}}});
  const auto op = exportTo(path("out.txt"), kWithholdingData, &table, '\t');
  ASSERT_EQ(op->Status, kStatusOk);
  EXPECT_EQ(contentOf(path("out.txt")),
            g("甲\t1\t10.56\tR1\t奖金\t\t\t\r\n乙\t2\t20.00\tR2\t工资\t建行\t深圳\t\r\n"));
}

TEST_F(TextFileTest, ReturnExportWritesSucceededAndFailedFiles) {
  RecordTable succ, fail;
  DefineHuiPanTable(succ, true);
  DefineHuiPanTable(fail, false);
  addRecord(succ, {"张三", "111", "100"});
  addRecord(fail, {"李四", "222", "0", "50.5", "R9", "账号不存在"});
  const auto op = exportTo(path("STK1.txt"), kPayrollReturn, &succ, '|', &fail, path("STK2.txt"));
  ASSERT_EQ(op->Status, kStatusOk) << op->FailMessage.toStdString();
  EXPECT_EQ(contentOf(path("STK1.txt")), g("张三|111|100.00|||||\r\n"));
  EXPECT_EQ(contentOf(path("STK2.txt")), g("李四|222|0.00|50.50|R9|账号不存在||||\r\n"));
  EXPECT_EQ(op->RecordTotal, 2);
  EXPECT_EQ(progress.Caption(),
            QDir::toNativeSeparators(dir.path()) + QDir::separator() + u("STK1.txt STK2.txt"));
}

TEST_F(TextFileTest, AmountsExportWithTwoDecimalsWhateverTheirSign) {
  RecordTable table;
  DefineLaiPanTable(table);
  addRecord(table, {"甲", "1", "-0.5"});
  addRecord(table, {"乙", "2", "1234567.89"});
  addRecord(table, {"丙", "3", "-12"});
  const auto op = exportTo(path("out.txt"), kPayrollData, &table, ',');
  ASSERT_EQ(op->Status, kStatusOk) << op->FailMessage.toStdString();
  EXPECT_EQ(contentOf(path("out.txt")),
            g("甲,1,-0.50,,,,,\r\n乙,2,1234567.89,,,,,\r\n丙,3,-12.00,,,,,\r\n"));
}

TEST_F(TextFileTest, ReturnExportOfTheFailedRecordsOnlyWritesOneFile) {
  RecordTable fail;
  DefineHuiPanTable(fail, false);
  addRecord(fail, {"李四", "222", "0", "50.5", "", "户名不符"});
  const auto op = exportTo(path("STK1.txt"), kPayrollReturn, nullptr, ',', &fail, path("STK2.txt"));
  ASSERT_EQ(op->Status, kStatusOk);
  EXPECT_FALSE(QFile::exists(path("STK1.txt")));
  EXPECT_EQ(contentOf(path("STK2.txt")), g("李四,222,0.00,50.50,,户名不符,,,,\r\n"));
}

// A failed-records table without an original amount: that column shows the transaction
// amount and the transaction column is written as 0.00; missing fields write nothing.
TEST_F(TextFileTest, ColumnsCarriedByAnotherOrMissingFollowTheColumnMap) {
  RecordTable fail;
  for (const char* name : {"zEacNam", "zEacNbr", "zTrxAmt", "zErrTxt"}) {
    FieldDef def;
    def.name = name;
    def.type = QByteArray(name) == "zTrxAmt" ? FieldType::Currency : FieldType::Text;
    def.size = 60;
    fail.AddField(def);
  }
  fail.Open();
  addRecord(fail, {"王五", "333", "12.3", "余额不足"});
  const auto op = exportTo(path("STK1.txt"), kPayrollReturn, nullptr, ',', &fail, path("STK2.txt"));
  ASSERT_EQ(op->Status, kStatusOk) << op->FailMessage.toStdString();
  EXPECT_EQ(contentOf(path("STK2.txt")), g("王五,333,0.00,12.30,余额不足,\r\n"));
}

TEST_F(TextFileTest, BatchExportWritesItsColumnsWithPlainDatesAndAmount) {
  RecordTable table;
  DefineBatchLaiPanTable(table);
  FieldDef source;
  source.name = "XRFRSRC";
  source.size = 10;
  table.AddField(source);
  table.Open();
  table.MutableField(table.FieldCount() - 1).title = u("推荐来源");
  table.Append();
  table.SetAsText(0, "156");
  table.SetAsText(3, g("张三"));
  table.SetAsText(6, "1234.5");
  table.SetAsText(9, "20200101");
  table.SetAsText(15, "19900307");
  table.SetAsText(23, "WEB");
  table.Post();
  const auto op = exportTo(path("batch.txt"), kBatchData, &table, ';');
  ASSERT_EQ(op->Status, kStatusOk) << op->FailMessage.toStdString();
  const QByteArray line = contentOf(path("batch.txt"));
  EXPECT_EQ(line, g("156;;;张三;;;1234.5;;;20200101;;;;;;19900307;;;;;;;;WEB;\r\n"));
  EXPECT_EQ(line.count(';'), 24);
}

TEST_F(TextFileTest, ExportOfAnotherKindFails) {
  RecordTable table;
  DefineBatchHuiPanTable(table, true);
  const auto op = exportTo(path("out.txt"), kBatchReturn, &table, ',');
  EXPECT_EQ(op->Status, kStatusFailed);
  EXPECT_EQ(op->FailMessage, u("该文件类型不支持写入Text文件."));
  EXPECT_FALSE(QFile::exists(path("out.txt")));
}

// Every failure of an export leaves the file that was there as it was, and no partial file.
TEST_F(TextFileTest, FailedExportLeavesTheOldFileIntact) {
  const struct {
    const char* what;
    std::initializer_list<const char*> record;
    char separator;
    QString message;
  } cases[] = {
      {"empty amount", {"李四", "2", nullptr}, ',', u("“”不是有效的金额.")},
      {"separator in a value",
       {"李四", "2", "1", nullptr, "工资,奖金"},
       ',',
       u("第 2 条记录的“交易摘要”中有分隔符，请选用其他分隔符.")},
      {"bar separator in a value",
       {"李|四", "2", "1"},
       '|',
       u("第 2 条记录的“户名”中有分隔符，请选用其他分隔符.")},
      {"line break in a value",
       {"李四", "2", "1", "R\n1"},
       '\t',
       u("第 2 条记录的“参考号”中有换行符，无法写入Text文件.")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString file = put("old.txt", "old content\r\n");
    RecordTable table;
    DefineLaiPanTable(table);
    addRecord(table, {"张三", "1", "5"});
    addRecord(table, c.record);
    const auto op = exportTo(file, kPayrollData, &table, c.separator);
    EXPECT_EQ(op->Status, kStatusFailed);
    EXPECT_EQ(op->FailMessage, c.message);
    EXPECT_EQ(progress.Status(), c.message);
    EXPECT_EQ(contentOf(file), "old content\r\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"old.txt"});
  }
}

TEST_F(TextFileTest, ValueThatIsNoGbkTextFailsTheExportNamingRowAndField) {
  const QString file = put("old.txt", "old");
  RecordTable table;
  DefineLaiPanTable(table);
  addRecord(table, {"张三", "1", "5"});
  table.Append();
  table.SetAsText(0, "\xB0");
  table.SetAsText(2, "1");
  table.Post();
  const auto op = exportTo(file, kPayrollData, &table, ',');
  EXPECT_EQ(op->FailMessage, u("第 2 条记录的“户名”不是GBK编码的文字，无法写入Text文件."));
  EXPECT_EQ(contentOf(file), "old");
}

TEST_F(TextFileTest, FailureInTheSecondReturnFileKeepsBothOldFiles) {
  const QString first = put("STK1.txt", "old 1");
  const QString second = put("STK2.txt", "old 2");
  RecordTable succ, fail;
  DefineHuiPanTable(succ, true);
  DefineHuiPanTable(fail, false);
  addRecord(succ, {"张三", "111", "100"});
  addRecord(fail, {"李四", "222", "0", nullptr});
  const auto op = exportTo(first, kPayrollReturn, &succ, ',', &fail, second);
  EXPECT_EQ(op->Status, kStatusFailed);
  EXPECT_EQ(contentOf(first), "old 1");
  EXPECT_EQ(contentOf(second), "old 2");
}

TEST_F(TextFileTest, CancelledExportLeavesTheOldFileAndStatusCancelled) {
  const QString file = put("old.txt", "old");
  RecordTable table;
  DefineLaiPanTable(table);
  for (int i = 0; i < 5; ++i) addRecord(table, {"张三", "1", "5"});
  progress.CancelAfterMessages(2);
  const auto op = exportTo(file, kPayrollData, &table, ',');
  EXPECT_EQ(op->Status, kStatusCancelled);
  EXPECT_TRUE(op->FailMessage.isEmpty());
  EXPECT_EQ(progress.Position(), 2);
  EXPECT_EQ(contentOf(file), "old");
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"old.txt"});
}

TEST_F(TextFileTest, ExportIntoAMissingFolderFailsWithAMessage) {
  RecordTable table;
  DefineLaiPanTable(table);
  addRecord(table, {"张三", "1", "5"});
  const auto op = exportTo(path("no/such/out.txt"), kPayrollData, &table, ',');
  EXPECT_EQ(op->Status, kStatusFailed);
  EXPECT_TRUE(op->FailMessage.startsWith(u("无法写入文件 ") + path("no/such/out.txt")))
      << op->FailMessage.toStdString();
}

// --- import -------------------------------------------------------------------------------

TEST_F(TextFileTest, ExportedLineImportsAsTheSameRecord) {
  const QString file = put("in.txt", g("张三,12345678,1234.50,,,,,\r\n"));
  RecordTable table;
  DefineLaiPanTable(table);
  const auto op = import(file, kPayrollData, table, ',');
  ASSERT_EQ(op->Status, kStatusOk) << op->FailMessage.toStdString();
  ASSERT_EQ(table.RecordCount(), 1);
  EXPECT_EQ(rowOf(table, 0), (QByteArrayList{g("张三"), "12345678", "1234.5", "", "", "", ""}));
  for (int f = 3; f < 7; ++f) EXPECT_TRUE(table.IsNullAt(0, f)) << f;
  EXPECT_EQ(op->AmountTotal, Currency::Parse("1234.5"));
  EXPECT_EQ(progress.Title(), u("从Text文件读取"));
  EXPECT_EQ(progress.Caption(), file);
  EXPECT_TRUE(prompter.ShownMessages().empty());
}

TEST_F(TextFileTest, EmptyAndZeroAmountLinesAreFilteredFromPayrollOnly) {
  const struct {
    int kind;
    int records;
    int filtered;
  } cases[] = {{kPayrollData, 3, 2}, {kWithholdingData, 3, 2}, {kBatchData, 4, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    prompter.Clear();
    RecordTable table;
    DefineTableForKind(table, c.kind, true);
    const auto op = import(dataFile("payroll_five_lines.txt"), c.kind, table, ',');
    ASSERT_EQ(op->Status, kStatusOk) << op->FailMessage.toStdString();
    EXPECT_EQ(table.RecordCount(), c.records);
    EXPECT_EQ(op->RecordTotal, 5);
    EXPECT_EQ(progress.Position(), 5);
    ASSERT_EQ(prompter.ShownMessages().size(), 1u);
    EXPECT_EQ(prompter.ShownMessages()[0].text,
              u("导入成功，过滤掉 %1 行无效数据.").arg(c.filtered));
    EXPECT_EQ(prompter.ShownMessages()[0].kind, MsgKind::Information);
  }
}

TEST_F(TextFileTest, AmountThatRoundsToZeroIsFilteredLikeZero) {
  RecordTable table;
  DefineLaiPanTable(table);
  const auto op =
      import(put("in.txt", g("甲,1,0.004,\r\n乙,2,-0.0049,\r\n丙,3,0.005,\r\n丁,4,,\r\n")),
             kPayrollData, table, ',');
  ASSERT_EQ(op->Status, kStatusOk);
  ASSERT_EQ(table.RecordCount(), 1);
  EXPECT_EQ(table.TextAt(0, 2), "0.01");
  EXPECT_EQ(prompter.ShownTexts(), QStringList(u("导入成功，过滤掉 3 行无效数据.")));
}

// A line of separators alone carries no record, whatever the kind; nor does one whose values
// all vanish (工资 does not fit the one byte of 客户性别).
TEST_F(TextFileTest, LineOfSeparatorsOnlyIsAnEmptyLine) {
  RecordTable table;
  DefineBatchLaiPanTable(table);
  const auto op = import(put("in.txt", g(",,,,\r\n156,101,X,张三,\r\n , ,\r\n,,,,工资,\r\n")),
                         kBatchData, table, ',');
  ASSERT_EQ(op->Status, kStatusOk);
  EXPECT_EQ(table.RecordCount(), 1);
  EXPECT_EQ(prompter.ShownTexts(), QStringList(u("导入成功，过滤掉 3 行无效数据.")));
}

TEST_F(TextFileTest, PayrollImportRoundsAmountsCleansAccountsAndSums) {
  RecordTable table;
  DefineLaiPanTable(table);
  const auto op = import(dataFile("payroll_line_ends.txt"), kPayrollData, table, '\t');
  ASSERT_EQ(op->Status, kStatusOk) << op->FailMessage.toStdString();
  ASSERT_EQ(table.RecordCount(), 4);
  const QList<QByteArrayList> expected = {{g("甲"), "111", "1.13"},
                                          {g("乙"), "222", "2"},
                                          {g("丙"), "12345678", "3.5"},
                                          {g("丁"), "444", "4"}};
  for (int r = 0; r < 4; ++r) EXPECT_EQ(rowOf(table, r).mid(0, 3), expected[r]) << r;
  EXPECT_EQ(op->AmountTotal, Currency::Parse("10.63"));
  EXPECT_TRUE(prompter.ShownMessages().empty());
}

TEST_F(TextFileTest, ValuesAreTakenAsTheLineHoldsThem) {
  const struct {
    const char* what;
    QByteArray line;
    char separator;
    QByteArrayList values;  // the seven payroll fields
  } cases[] = {
      {"fewer values", g("张三,1,5"), ',', {g("张三"), "1", "5", "", "", "", ""}},
      {"more values",
       g("张三;1;5;R;摘要;行;地;多余;更多;"),
       ';',
       {g("张三"), "1", "5", "R", g("摘要"), g("行"), g("地")}},
      {"empty values inside", g("张三|1|5|||行|"), '|', {g("张三"), "1", "5", "", "", g("行"), ""}},
      {"negative half", g("张三,1,-1.125,"), ',', {g("张三"), "1", "-1.13", "", "", "", ""}},
      {"account signs",
       g("张三,12-34 56/78\\9,1,"),
       ',',
       {g("张三"), "123456789", "1", "", "", "", ""}},
      {"account longer than its field until cleaned",
       g("张三,6222-0000-1111-2222-3333-4444-5555-666,1,"),
       ',',
       {g("张三"), "6222000011112222333344445555666", "1", "", "", "", ""}},
      {"names normalised", g("张。三，四,1,1,"), ',', {g("张.三.四"), "1", "1", "", "", "", ""}},
      {"blanks around the line", g("  张三,1,2,  "), ',', {g("张三"), "1", "2", "", "", "", ""}},
      {"bar in a character",
       QByteArray("\x95|\x95|x|1|3|"),
       '|',
       {QByteArray("\x95|\x95|x"), "1", "3", "", "", "", ""}},
      {"account of signs alone", g("张三,\x10-/ /,5,"), ',', {g("张三"), "", "5", "", "", "", ""}},
      {"values of blanks alone", g("张三, ,5,\t,"), ',', {g("张三"), "", "5", "", "", "", ""}},
      {"blanks of a value before empty values",
       g("张三\t1\t5\tR1 \t\t\t\t"),
       '\t',
       {g("张三"), "1", "5", "R1 ", "", "", ""}},
      // An empty first value keeps its place: the leading separator is not trimmed away.
      {"empty first value",
       QByteArray("\t12345678\t100\t"),
       '\t',
       {"", "12345678", "100", "", "", "", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RecordTable table;
    DefineLaiPanTable(table);
    const auto op = import(put("in.txt", c.line + "\r\n"), kPayrollData, table, c.separator);
    ASSERT_EQ(op->Status, kStatusOk) << op->FailMessage.toStdString();
    ASSERT_EQ(table.RecordCount(), 1);
    EXPECT_EQ(rowOf(table, 0), c.values);
  }
}

TEST_F(TextFileTest, BatchImportNormalisesItsNameAndKeepsAmountsAsTheyCome) {
  RecordTable table;
  DefineBatchLaiPanTable(table);
  const auto op = import(dataFile("batch_two.txt"), kBatchData, table, ',');
  ASSERT_EQ(op->Status, kStatusOk) << op->FailMessage.toStdString();
  ASSERT_EQ(table.RecordCount(), 2);
  EXPECT_EQ(table.TextAt(0, 3), g("张·三"));
  EXPECT_EQ(table.TextAt(0, 6), "1234.5");
  EXPECT_EQ(table.IntegerAt(0, 9), 20200101);
  EXPECT_TRUE(table.IsNullAt(1, 6));
  EXPECT_TRUE(table.IsNullAt(1, 9));
  EXPECT_EQ(table.TextAt(1, 22), "2");
  EXPECT_EQ(op->AmountTotal, Currency::Parse("1234.5"));
}

// The batch window names only its amount field: its amounts are rounded and summed like the
// payroll ones, but a zero amount is no reason to leave a person out.
TEST_F(TextFileTest, BatchImportRoundsItsAmountsAndKeepsZeroAmounts) {
  RecordTable table;
  DefineBatchLaiPanTable(table);
  const auto op = import(put("in.txt", g("156,101,A1,张三,1,,1.125,\r\n"
                                         "156,101,A2,李四,2,,0,\r\n"
                                         "156,101,A3,王五,1,,-0.005,\r\n")),
                         kBatchData, table, ',');
  ASSERT_EQ(op->Status, kStatusOk) << op->FailMessage.toStdString();
  ASSERT_EQ(table.RecordCount(), 3);
  EXPECT_EQ(table.TextAt(0, 6), "1.13");
  EXPECT_EQ(table.TextAt(1, 6), "0");
  EXPECT_EQ(table.TextAt(2, 6), "-0.01");
  EXPECT_EQ(op->AmountTotal, Currency::Parse("1.12"));
  EXPECT_TRUE(prompter.ShownMessages().empty());
}

TEST_F(TextFileTest, ErrorInLineSevenKeepsOnlyTheEarlierRecords) {
  for (const bool clear : {false, true}) {
    SCOPED_TRACE(clear);
    RecordTable table;
    DefineLaiPanTable(table);
    addRecord(table, {"原有甲", "1", "1"});
    addRecord(table, {"原有乙", "2", "2"});
    const QList<QByteArrayList> before = rowsOf(table);
    const auto op = import(errorFile("line7_bad_amount.txt"), kPayrollData, table, ',',
                           [clear](TTextFileOpr& o) { o.ClearData = clear; });
    EXPECT_EQ(op->Status, kStatusFailed);
    EXPECT_EQ(op->FailMessage, u("导入第 7 行发生错误: “abc”不是有效的金额."));
    EXPECT_EQ(progress.Status(), op->FailMessage);
    EXPECT_EQ(rowsOf(table), before);
    EXPECT_EQ(table.State(), TableState::Browse);
    EXPECT_TRUE(prompter.ShownMessages().empty());
  }
}

TEST_F(TextFileTest, ImportFailuresNameTheLine) {
  const struct {
    QString file;
    int kind;
    QString message;
  } cases[] = {
      {errorFile("line3_not_gbk.txt"), kPayrollData,
       u("导入第 3 行发生错误: “户名”不是GBK编码的文字.")},
      {errorFile("header_line.txt"), kPayrollData,
       u("导入第 1 行发生错误: “%1”不是有效的金额.").arg(u("金额"))},
      {errorFile("utf8_mark.txt"), kPayrollData,
       u("该文件不是GBK编码的文本文件，请另存为ANSI(GBK)编码后再导入.")},
      {errorFile("utf16_mark.txt"), kPayrollData,
       u("导入第 1 行发生错误: “户名”不是GBK编码的文字.")},
      {dataFile("payroll_five_lines.txt"), kPayrollReturn, u("该文件类型不支持从Text文件读取.")},
      {dataFile("payroll_five_lines.txt"), kBatchReturn, u("该文件类型不支持从Text文件读取.")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message.toStdString());
    RecordTable table;
    DefineTableForKind(table, c.kind, true);
    const auto op = import(c.file, c.kind, table, ',');
    EXPECT_EQ(op->Status, kStatusFailed);
    EXPECT_EQ(op->FailMessage, c.message);
    EXPECT_EQ(table.RecordCount(), 0);
  }
}

TEST_F(TextFileTest, MissingFileFailsAndChangesNothing) {
  RecordTable table;
  DefineLaiPanTable(table);
  addRecord(table, {"原有", "1", "1"});
  const auto op = import(path("none.txt"), kPayrollData, table, ',',
                         [](TTextFileOpr& o) { o.ClearData = true; });
  EXPECT_EQ(op->Status, kStatusFailed);
  EXPECT_TRUE(op->FailMessage.startsWith(u("无法读取文件 ") + path("none.txt")));
  EXPECT_EQ(table.RecordCount(), 1);
  const auto dirOp = import(dir.path(), kPayrollData, table, ',');
  EXPECT_EQ(dirOp->Status, kStatusFailed);
  EXPECT_EQ(table.RecordCount(), 1);
}

TEST_F(TextFileTest, CancelledImportLeavesTheTableAsItWas) {
  QByteArray lines;
  for (int i = 0; i < 6; ++i) lines += g("张三,1,0,\r\n");  // zero amounts: filtered
  lines += g("李四,2,5,\r\n");
  for (const bool clear : {false, true}) {
    SCOPED_TRACE(clear);
    prompter.Clear();
    RecordTable table;
    DefineLaiPanTable(table);
    addRecord(table, {"原有", "9", "9"});
    progress.CancelAfterMessages(3);
    const auto op = import(put("in.txt", lines), kPayrollData, table, ',',
                           [clear](TTextFileOpr& o) { o.ClearData = clear; });
    EXPECT_EQ(op->Status, kStatusCancelled);
    EXPECT_EQ(progress.Position(), 3);
    EXPECT_EQ(rowsOf(table), (QList<QByteArrayList>{{g("原有"), "9", "9", "", "", "", ""}}));
    EXPECT_TRUE(prompter.ShownMessages().empty());
  }
}

TEST_F(TextFileTest, ClearDataReplacesTheRecordsOnlyWhenTheImportSucceeds) {
  RecordTable table;
  DefineLaiPanTable(table);
  addRecord(table, {"原有", "9", "9"});
  const auto op = import(put("in.txt", g("新甲,1,1,\r\n新乙,2,2,\r\n")), kPayrollData, table, ',',
                         [](TTextFileOpr& o) { o.ClearData = true; });
  ASSERT_EQ(op->Status, kStatusOk);
  ASSERT_EQ(table.RecordCount(), 2);
  EXPECT_EQ(table.TextAt(0, 0), g("新甲"));
  EXPECT_EQ(op->AmountTotal, Currency::FromUnits(3));
}

// A failed import under an index puts the earlier records back in their stored order, and
// the index back over them.
TEST_F(TextFileTest, FailedClearingImportRestoresOrderAndIndex) {
  RecordTable table;
  DefineLaiPanTable(table);
  addRecord(table, {"丙", "3", "3"});
  addRecord(table, {"甲", "1", "1"});
  addRecord(table, {"乙", "2", "2"});
  const IndexDef index{"MyIndex", {IndexKey{1, true}}};
  table.SetIndex(index);
  table.MoveTo(1);
  const QList<QByteArrayList> shown = rowsOf(table);
  const auto op = import(put("in.txt", g("新,5,x,\r\n")), kPayrollData, table, ',',
                         [](TTextFileOpr& o) { o.ClearData = true; });
  ASSERT_EQ(op->Status, kStatusFailed);
  EXPECT_EQ(rowsOf(table), shown);
  EXPECT_EQ(table.CurrentRow(), 1);
  ASSERT_TRUE(table.CurrentIndex().has_value());
  EXPECT_EQ(table.CurrentIndex()->name, index.name);
  table.ClearIndex();
  EXPECT_EQ(table.TextAt(0, 0), g("丙"));
  EXPECT_EQ(table.TextAt(2, 0), g("乙"));
}

TEST_F(TextFileTest, NonDigitAccountWarnsForPayrollOnly) {
  const struct {
    int kind;
    QByteArray line;
    int accountField;
    QByteArray account;
    bool warned;
  } cases[] = {
      {kPayrollData, g("张三,62-25A8,1,"), 1, "6225A8", true},
      {kPayrollData, g("张三,62-25 8,1,"), 1, "62258", false},
      // The batch window names no account field; one named is cleaned but never checked.
      {kBatchData, g("156,101,11-0X,张三,"), 2, "110X", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line.constData());
    prompter.Clear();
    RecordTable table;
    DefineTableForKind(table, c.kind, true);
    const auto op = import(put("in.txt", c.line), c.kind, table, ',', [](TTextFileOpr& o) {
      if (o.FileKind == kBatchData) o.PrimaryFields().append("AccField=XCTFIDC");
    });
    ASSERT_EQ(op->Status, kStatusOk) << op->FailMessage.toStdString();
    EXPECT_EQ(table.TextAt(0, c.accountField), c.account);
    EXPECT_EQ(op->NonDigitAccountSeen, c.warned);
    EXPECT_EQ(prompter.ShownTexts().contains(kNonDigitWarning), c.warned);
  }
}

TEST_F(TextFileTest, WithoutFieldNamesNothingIsFilteredRoundedOrCleaned) {
  RecordTable table;
  DefineLaiPanTable(table);
  auto op = std::make_unique<TTextFileOpr>();
  op->FileName = put("in.txt", g("张三,1-2,0,\r\n李四,3,1.125,\r\n"));
  op->FileKind = kPayrollData;
  op->PrimaryTable = &table;
  op->Separator = ',';
  op->Read();
  ASSERT_EQ(op->Status, kStatusOk);
  ASSERT_EQ(table.RecordCount(), 2);
  EXPECT_EQ(table.TextAt(0, 1), "1-2");
  EXPECT_EQ(table.TextAt(1, 2), "1.125");
  EXPECT_EQ(op->AmountTotal, Currency());
}

// --- round trips --------------------------------------------------------------------------

// Values of every field that a text line carries back unchanged.
void fillForRoundTrip(RecordTable& table, int kind, int count) {
  for (int r = 0; r < count; ++r) {
    table.Append();
    for (int f = 0; f < table.FieldCount(); ++f) {
      const FieldDef& def = table.Field(f);
      // Some fields stay empty; an amount written as a number never does.
      const bool plainAmount = kind == kBatchData || def.type != FieldType::Currency;
      if ((r + f) % 6 == 5 && f != 0 && plainAmount) continue;
      switch (def.type) {
        case FieldType::Currency:
          table.SetAsText(f,
                          QByteArray::number(r * 1000 + f) + "." + QByteArray::number(10 + r % 90));
          break;
        case FieldType::Integer:
          table.SetAsText(f, QByteArray::number(19900101 + r));
          break;
        case FieldType::Text:
          if (def.name.toUpper().contains("EACNBR"))
            table.SetAsText(f, "6225880" + QByteArray::number(r));
          else if (def.size < 6)
            table.SetAsText(f, QByteArray(1, char('A' + (r + f) % 26)));
          else if (kind == kBatchData && f == 3)
            table.SetAsText(f, g("欧阳·晐") + QByteArray::number(r));
          else
            table.SetAsText(f, CutToWidth(g("值晐") + QByteArray::number(r * 31 + f), def.size));
          break;
      }
    }
    table.Post();
  }
}

TEST_F(TextFileTest, EveryKindRoundTripsThroughEverySeparator) {
  for (const int kind : {int(kPayrollData), int(kWithholdingData), int(kBatchData)}) {
    for (const char separator : {'\t', ',', ';', '|'}) {
      SCOPED_TRACE(testing::Message() << kind << " [" << separator << "]");
      RecordTable source;
      DefineTableForKind(source, kind, true);
      fillForRoundTrip(source, kind, 12);
      const QString file = path("trip.txt");
      const auto out = exportTo(file, kind, &source, separator);
      ASSERT_EQ(out->Status, kStatusOk) << out->FailMessage.toStdString();
      RecordTable back;
      DefineTableForKind(back, kind, true);
      const auto in = import(file, kind, back, separator);
      ASSERT_EQ(in->Status, kStatusOk) << in->FailMessage.toStdString();
      EXPECT_EQ(rowsOf(back), rowsOf(source));
      for (int r = 0; r < source.RecordCount(); ++r)
        for (int f = 0; f < source.FieldCount(); ++f)
          ASSERT_EQ(back.IsNullAt(r, f), source.IsNullAt(r, f)) << r << ' ' << f;
    }
  }
}

TEST_F(TextFileTest, BatchExtraFieldsRoundTrip) {
  const auto define = [](RecordTable& t) {
    DefineBatchLaiPanTable(t);
    for (const char* name : {"XRFRTYP", "XRFRNBR"}) {
      FieldDef def;
      def.name = name;
      def.size = 20;
      t.AddField(def);
    }
    t.Open();
  };
  RecordTable source;
  define(source);
  fillForRoundTrip(source, kBatchData, 3);
  const auto out = exportTo(path("b.txt"), kBatchData, &source, '\t');
  ASSERT_EQ(out->Status, kStatusOk) << out->FailMessage.toStdString();
  EXPECT_EQ(contentOf(path("b.txt")).split('\n')[0].count('\t'), 25);
  RecordTable back;
  define(back);
  const auto in = import(path("b.txt"), kBatchData, back, '\t');
  ASSERT_EQ(in->Status, kStatusOk) << in->FailMessage.toStdString();
  EXPECT_EQ(rowsOf(back), rowsOf(source));
}

// The succeeded records of a return carry the payroll columns: they import into a payroll
// document as they were.
TEST_F(TextFileTest, ReturnSucceededFileImportsIntoAPayrollDocument) {
  RecordTable succ;
  DefineHuiPanTable(succ, true);
  fillForRoundTrip(succ, kPayrollReturn, 5);
  const auto out = exportTo(path("STK1.txt"), kPayrollReturn, &succ, ',');
  ASSERT_EQ(out->Status, kStatusOk) << out->FailMessage.toStdString();
  RecordTable back;
  DefineLaiPanTable(back);
  const auto in = import(path("STK1.txt"), kPayrollData, back, ',');
  ASSERT_EQ(in->Status, kStatusOk) << in->FailMessage.toStdString();
  EXPECT_EQ(rowsOf(back), rowsOf(succ));
}

// --- choosing the files -------------------------------------------------------------------

TEST_F(TextFileTest, SelectReadFileAsksForATextFileAndDefersTheClearing) {
  TPortFileInfo asked;
  SetPortDialog([&](TPortFileInfo& info) {
    asked = info;
    info.FileName = path("in.txt");
    info.Separator = ';';
    info.ClearData = true;
    return true;
  });
  RecordTable table;
  DefineLaiPanTable(table);
  addRecord(table, {"原有", "1", "1"});
  TTextFileOpr op;
  op.FileKind = kPayrollData;
  op.PrimaryTable = &table;
  op.RunningTotal = Currency::FromUnits(7);
  ASSERT_TRUE(op.SelectReadFile());
  EXPECT_EQ(asked.Title, u("读取Text文件"));
  EXPECT_EQ(asked.Filter, u("文本文件(*.txt)|*.txt"));
  EXPECT_EQ(asked.DefaultExt, u(".txt"));
  EXPECT_EQ(asked.ForRead, 1);
  EXPECT_EQ(asked.Option, 0);
  EXPECT_EQ(op.FileName, path("in.txt"));
  EXPECT_EQ(op.Separator, ';');
  EXPECT_TRUE(op.ClearData);
  EXPECT_EQ(op.RunningTotal, Currency());
  EXPECT_EQ(table.RecordCount(), 1);

  SetPortDialog([](TPortFileInfo& info) {
    info.FileName = "x.txt";
    info.ClearData = false;
    return true;
  });
  TTextFileOpr keep;
  keep.RunningTotal = Currency::FromUnits(7);
  ASSERT_TRUE(keep.SelectReadFile());
  EXPECT_EQ(keep.RunningTotal, Currency::FromUnits(7));

  SetPortDialog([](TPortFileInfo&) { return false; });
  TTextFileOpr cancelled;
  EXPECT_FALSE(cancelled.SelectReadFile());
  EXPECT_TRUE(cancelled.FileName.isEmpty());
}

TEST_F(TextFileTest, SelectWriteFileForADataKindAsksForOneFile) {
  TPortFileInfo asked;
  SetPortDialog([&](TPortFileInfo& info) {
    asked = info;
    info.FileName = path("out.txt");
    info.Separator = '|';
    return true;
  });
  TTextFileOpr op;
  op.FileKind = kBatchData;
  ASSERT_TRUE(op.SelectWriteFile());
  EXPECT_EQ(asked.Title, u("写入Text文件"));
  EXPECT_EQ(asked.Filter, u("文本文件(*.txt)|*.txt"));
  EXPECT_EQ(asked.DefaultExt, u(".txt"));
  EXPECT_EQ(asked.ForRead, 0);
  EXPECT_EQ(op.FileName, path("out.txt"));
  EXPECT_EQ(op.Separator, '|');
}

TEST_F(TextFileTest, SelectWriteFileForAReturnAsksForTwoFiles) {
  RecordTable succ, fail;
  DefineHuiPanTable(succ, true);
  DefineHuiPanTable(fail, false);
  const QString folder = dir.path() + QDir::separator();
  THuiPanExportFileInfo asked;
  SetReturnExportDialog([&](THuiPanExportFileInfo& info) {
    asked = info;
    info.Folder = folder;
    info.SuccFileName = "S.txt";
    info.FailFileName = "F.txt";
    info.ExportSucc = false;
    info.ExportFail = true;
    info.Separator = ',';
    return true;
  });
  TTextFileOpr op;
  op.FileKind = kPayrollReturn;
  op.PrimaryTable = &succ;
  op.SecondaryTable = &fail;
  op.ChooseTables = true;
  ASSERT_TRUE(op.SelectWriteFile());
  EXPECT_EQ(asked.Title, u("写入Text文件"));
  EXPECT_EQ(asked.Extension, u(".txt"));
  EXPECT_TRUE(asked.ExportSucc);
  EXPECT_TRUE(asked.ExportFail);
  EXPECT_TRUE(asked.ChooseTables);
  EXPECT_EQ(asked.FolderMode, 0);
  EXPECT_EQ(op.PrimaryTable, nullptr);
  EXPECT_EQ(op.SecondaryTable, &fail);
  EXPECT_EQ(op.SecondFileName, folder + "F.txt");
  EXPECT_EQ(op.Separator, ',');
}

}  // namespace
}  // namespace ordal
