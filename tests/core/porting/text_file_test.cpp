/*
 * Runs the text format against real files in a temporary folder: exports compared byte for byte,
 * imports compared by stored rows, totals and findings, then round trips that join the two, and
 * last the dialog settings from which readers and writers are made. Two kinds of trouble are kept
 * apart throughout. A bad value in an imported line is a finding in the report and the read goes
 * on, while a bad value in an export, an unreadable file or a cancel ends the operation and leaves
 * the old files or records as they were.
 */
#include "porting/text_format.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "datafiles/port_file_info.h"
#include "datafiles/staged_import.h"
#include "feedback/import_problem.h"
#include "named_command.h"
#include "porting/text_line_blocks.h"
#include "records/currency.h"
#include "records/layouts.h"
#include "records/record_table.h"
#include "text/gbk.h"
#include "text_file_fixture.h"

namespace ordal {
namespace {

using namespace text_test;

const QString kNonDigitWarning = u("账号字段有非数字字符，请检查标记为红色的记录.");

// --- export -------------------------------------------------------------------------------

TEST_F(TextFileTest, PayrollRecordExportsSevenValuesEachFollowedByTheSeparator) {
  // Three values and four empty fields give seven separators, so five commas follow the amount:
  // its own and one for each empty field. A reader can then count columns even when the last ones
  // are empty.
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
  // The index on the account puts 甲 (1) before 乙 (2) although 乙 was appended first. The export
  // walks the shown order, not the order of entry, and 10.555 comes out as 10.56.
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
  // The two tables have different layouts: a succeeded line has seven columns, a failed one nine,
  // with a second amount after the first.
  addRecord(succ, {"张三", "111", "100"});
  addRecord(fail, {"李四", "222", "0", "50.5", "R9", "账号不存在"});
  const auto op = exportTo(path("STK1.txt"), kPayrollReturn, &succ, '|', &fail, path("STK2.txt"));
  ASSERT_EQ(op->Status, kStatusOk) << op->FailMessage.toStdString();
  EXPECT_EQ(contentOf(path("STK1.txt")), g("张三|111|100.00|||||\r\n"));
  EXPECT_EQ(contentOf(path("STK2.txt")), g("李四|222|0.00|50.50|R9|账号不存在||||\r\n"));
  // The total covers both files, one record from each, so the progress runs once over the whole
  // export instead of starting again for the second file.
  EXPECT_EQ(op->RecordTotal, 2);
  EXPECT_EQ(progress.Caption(),
            QDir::toNativeSeparators(dir.path()) + QDir::separator() + u("STK1.txt STK2.txt"));
}

TEST_F(TextFileTest, AmountsExportWithTwoDecimalsWhateverTheirSign) {
  RecordTable table;
  DefineLaiPanTable(table);
  // The sign must survive a whole part of zero: -0.5 becomes -0.50. Large amounts get no thousands
  // separators, which would clash with the comma between values.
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
  // With no succeeded table its file is not created at all, not even empty, although a name for it
  // was given.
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
  // Four fields give five values: 12.3 moves to the original amount's column, and 0.00 holds the
  // place of the transaction amount so that the error text stays in its column.
  EXPECT_EQ(contentOf(path("STK2.txt")), g("王五,333,0.00,12.30,余额不足,\r\n"));
}

TEST_F(TextFileTest, BatchExportWritesItsColumnsWithPlainDatesAndAmount) {
  RecordTable table;
  DefineBatchLaiPanTable(table);
  // The added field comes after the layout's own 23, so it has index 23 and is the last column of
  // the line. The table is opened again after the layout has changed.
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
  // Unlike payroll, the batch kind writes its amount as the table shows it, 1234.5 and not
  // 1234.50. The dates go out as eight digits without signs.
  EXPECT_EQ(line, g("156;;;张三;;;1234.5;;;20200101;;;;;;19900307;;;;;;;;WEB;\r\n"));
  // One separator follows each of the 24 fields, empty ones included.
  EXPECT_EQ(line.count(';'), 24);
}

TEST_F(TextFileTest, ExportOfAnotherKindFails) {
  RecordTable table;
  DefineBatchHuiPanTable(table, true);
  const auto op = exportTo(path("out.txt"), kBatchReturn, &table, ',');
  // The kind is refused before a file is created, so nothing is left behind.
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
      {"separator after eight plain bytes",
       {"李四", "2", "1", "R12345678,9"},
       ',',
       u("第 2 条记录的“参考号”中有分隔符，请选用其他分隔符.")},
      {"line break after eight plain bytes",
       {"李四", "2", "1", "R123456789\r"},
       ',',
       u("第 2 条记录的“参考号”中有换行符，无法写入Text文件.")},
      {"separator after Chinese text",
       {"李四", "2", "1", nullptr, "年终奖金工资年终奖金|奖"},
       '|',
       u("第 2 条记录的“交易摘要”中有分隔符，请选用其他分隔符.")},
      // A value with both is told of its line break, whichever stands first.
      {"separator before a line break",
       {"李四", "2", "1", "R,1\n"},
       ',',
       u("第 2 条记录的“参考号”中有换行符，无法写入Text文件.")},
  };
  // The offending record always comes second, after a good one. The old file must therefore
  // survive a failure that comes when there is already a line to write, and the message must name
  // record 2.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The old file is written anew for each case, so one case cannot hide damage done by the one
    // before.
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
    // The folder must hold the old file alone: a temporary file left by the failed export would
    // show up in this list.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"old.txt"});
  }
}

// A payroll table whose texts may fill a record: 65,535 bytes of text in one line.
void defineWidePayrollTable(RecordTable& table) {
  // The layout is first defined in a helper table, because the widths have to change before the
  // fields are added to the real one. One text of 10,925 bytes and five of 10,922 make 65,535.
  RecordTable payroll;
  DefineLaiPanTable(payroll);
  int textFields = 0;
  for (int f = 0; f < payroll.FieldCount(); ++f) {
    FieldDef def = payroll.Field(f);
    if (def.type == FieldType::Text) def.size = ++textFields == 1 ? 10925 : 10922;
    table.AddField(def);
  }
  table.Open();
}

// The line as the column map describes it, built from the table's own texts.
QByteArray payrollLine(const RecordTable& table, int row, char separator) {
  // This builds the expected line without the exporter, so the two can be compared. Field 2 is the
  // amount and is brought to two decimals; the other six are taken as the table holds them.
  QByteArray line;
  for (int f = 0; f < 7; ++f) {
    line +=
        f == 2 ? Currency::Parse(table.TextAt(row, f)).ToFixed2().toLatin1() : table.TextAt(row, f);
    line += separator;
  }
  return line + "\r\n";
}

// Lines made in several blocks (on several threads where the machine has them), some of them
// larger than a block's first room, under an index: the file is every record's line in the
// current order, and a value refused in the last record leaves the old file whole.
TEST_F(TextFileTest, LargeExportIsEveryLineInOrderAcrossBlocks) {
  RecordTable table;
  defineWidePayrollTable(table);
  // The fixed seed makes the same table on each run, so a failure can be repeated.
  std::mt19937 rng(7);
  const QByteArray chinese = g("张三李四王五工资奖金");
  // Fills exactly the asked number of bytes without splitting a character. The loop stops when
  // fewer than two bytes are free, and a single free byte is then filled with "7".
  const auto text = [&](size_t size) {
    QByteArray value;
    while (size_t(value.size()) + 2 <= size) {
      // Picks 0 to 9 are rounded down to an even offset so that a whole two-byte character is
      // copied: 7 gives offset 6, which is 四. Picks 10 to 15 add one byte from ":" to "?". None of
      // these is a tab or a line break, so the tab export below accepts them; ";" is among them,
      // so a semicolon export would not.
      const size_t pick = rng() % 16;
      value += pick < 10 ? chinese.mid(qsizetype(pick & ~size_t(1)), 2)
                         : QByteArray(1, char('0' + pick));
    }
    if (size_t(value.size()) < size) value += '7';
    return value;
  };
  // Being 100 short of three full blocks, the last block is only partly filled, which tests the
  // end of the data as well as the joins between blocks.
  constexpr int kRecords = 3 * TextLineBlocks::kBlockRows - 100;
  for (int i = 0; i < kRecords; ++i) {
    table.Append();
    const bool full = i % 1000 == 999;  // every text at its width: 65,535 bytes of a line
    for (int f = 0; f < table.FieldCount(); ++f) {
      if (f == 2) {
        // The amount is set in each record, since an empty one would fail the export. Up to three
        // decimals are given, so some amounts have to be rounded.
        table.SetAsText(f, QByteArray::number(int(rng() % 2000000) - 1000000) + "." +
                               QByteArray::number(rng() % 1000));
      } else if (full) {
        table.SetAsText(f, text(size_t(table.Field(f).size)));
      } else if (rng() % 4 != 0) {
        // About a quarter of the other texts stay null, and the rest have up to 39 bytes, so line
        // lengths differ widely within a block.
        table.SetAsText(f, text(rng() % 40));
      }
    }
    table.Post();
  }
  table.SetIndex(IndexDef{"ByAmount", {IndexKey{2, true}}});

  QByteArray expected;
  for (int row = 0; row < kRecords; ++row) expected += payrollLine(table, row, '\t');
  // Guards the test itself: with less output than this, the lines would not put the block handling
  // to much use.
  ASSERT_GT(expected.size(), 8 * 65536);
  const auto op = exportTo(path("large.txt"), kPayrollData, &table, '\t');
  ASSERT_EQ(op->Status, kStatusOk) << op->FailMessage.toStdString();
  EXPECT_EQ(contentOf(path("large.txt")), expected);
  EXPECT_EQ(progress.Position(), kRecords);

  // Only the reference is edited, not the amount the index sorts by, so the record stays last in
  // the order. The export therefore meets the refused value after the other lines.
  table.Last();
  table.Edit();
  table.SetAsText(3, "R\t1");
  table.Post();
  const auto refused = exportTo(path("large.txt"), kPayrollData, &table, '\t');
  EXPECT_EQ(refused->Status, kStatusFailed);
  EXPECT_EQ(refused->FailMessage,
            u("第 %1 条记录的“参考号”中有分隔符，请选用其他分隔符.").arg(table.RecNo()));
  EXPECT_EQ(contentOf(path("large.txt")), expected);
  // Hidden files are listed too, so a temporary file with a hidden name would not go unnoticed.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"large.txt"});
}

TEST_F(TextFileTest, ValueThatIsNoGbkTextFailsTheExportNamingRowAndField) {
  const QString file = put("old.txt", "old");
  RecordTable table;
  DefineLaiPanTable(table);
  addRecord(table, {"张三", "1", "5"});
  // The record is filled by hand because addRecord converts its texts, while this one needs the
  // raw byte: B0 opens a two-byte character and nothing follows it.
  table.Append();
  table.SetAsText(0, "\xB0");
  table.SetAsText(2, "1");
  table.Post();
  const auto op = exportTo(file, kPayrollData, &table, ',');
  EXPECT_EQ(op->FailMessage, u("第 2 条记录的“户名”不是GBK编码的文字，无法写入Text文件."));
  EXPECT_EQ(contentOf(file), "old");
}

// What a value is judged by, whatever stands before it: a lead byte without its trail byte
// fails as no GBK text even after a line break, the separator or eight plain bytes.
TEST_F(TextFileTest, LeadByteWithoutItsTrailFailsAsNoGbkTextWhereverItStands) {
  // The last two values do have a byte after the lead byte, but neither 7F nor 0A can be the
  // second byte of a GBK character. The separator or line break in the other values must not
  // decide the message.
  for (const QByteArray& value : {QByteArray("R\n\xB0"), QByteArray("R,1\xB0"),
                                  QByteArray("R12345678\xB0\x7F"), QByteArray("\xB0\x0A")}) {
    SCOPED_TRACE(value.toHex().toStdString());
    RecordTable table;
    DefineLaiPanTable(table);
    table.Append();
    table.SetAsText(0, g("张三"));
    table.SetAsText(2, "1");
    table.SetAsText(3, value);
    table.Post();
    const auto op = exportTo(path("out.txt"), kPayrollData, &table, ',');
    EXPECT_EQ(op->FailMessage, u("第 1 条记录的“参考号”不是GBK编码的文字，无法写入Text文件."));
  }
}

// A trail byte may equal the separator "|" or look like a line's sign: it is part of its
// character, and the value is written as it stands.
TEST_F(TextFileTest, TrailByteThatLooksLikeTheSeparatorIsWritten) {
  // Of the separators used here only the bar can be such a trail byte: GBK trail bytes start at
  // 40, and the tab, the comma and the semicolon lie below that. A search byte by byte would
  // refuse this name.
  RecordTable table;
  DefineLaiPanTable(table);
  // 亅 and 貄 end on the byte of "|"; the name is longer than eight bytes.
  addRecord(table, {"亅貄亅貄亅", "6222021001123456789", "12.5", "R1", "工资"});
  const auto op = exportTo(path("out.txt"), kPayrollData, &table, '|');
  ASSERT_EQ(op->Status, kStatusOk) << op->FailMessage.toStdString();
  EXPECT_EQ(contentOf(path("out.txt")), g("亅貄亅貄亅|6222021001123456789|12.50|R1|工资|||\r\n"));
}

TEST_F(TextFileTest, FailureInTheSecondReturnFileKeepsBothOldFiles) {
  const QString first = put("STK1.txt", "old 1");
  const QString second = put("STK2.txt", "old 2");
  RecordTable succ, fail;
  DefineHuiPanTable(succ, true);
  DefineHuiPanTable(fail, false);
  addRecord(succ, {"张三", "111", "100"});
  // The null amount breaks the second file after the first has had nothing wrong with it. Neither
  // old file may be replaced until both new ones are complete, or the pair would no longer belong
  // together.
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
  // The cancel comes at the second of five records, so the position stops at 2. A cancel has its
  // own status and an empty message, which lets a caller tell it from a failure.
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
  // Only the start of the message is compared, because the reason that follows is not fixed by
  // this test.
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
  // The table shows the amount as 1234.5, without the zero the file had. The empty columns come
  // back as null, which the loop below checks, because rowOf shows null and empty alike.
  EXPECT_EQ(rowOf(table, 0), (QByteArrayList{g("张三"), "12345678", "1234.5", "", "", "", ""}));
  for (int f = 3; f < 7; ++f) EXPECT_TRUE(table.IsNullAt(0, f)) << f;
  EXPECT_EQ(op->AmountTotal, Currency::Parse("1234.5"));
  EXPECT_TRUE(op->Report.IsEmpty()) << describe(op->Report);
  EXPECT_EQ(op->Report.TakenRecords(), 1);
  EXPECT_EQ(op->Report.TakenAmount(), Currency::Parse("1234.5"));
  EXPECT_EQ(progress.Title(), u("从Text文件读取"));
  EXPECT_EQ(progress.Caption(), file);
}

// The filter of payroll and withholding leaves out the empty line and the zero amount, each
// named by its line; the batch kind leaves out the empty line only. No one is asked.
TEST_F(TextFileTest, EmptyAndZeroAmountLinesAreLeftOutFromPayrollOnly) {
  for (const int kind : {int(kPayrollData), int(kWithholdingData)}) {
    SCOPED_TRACE(kind);
    RecordTable table;
    DefineTableForKind(table, kind, true);
    const auto op = import(dataFile("payroll_five_lines.txt"), kind, table, ',');
    ASSERT_EQ(op->Status, kStatusOk) << op->FailMessage.toStdString();
    EXPECT_EQ(table.RecordCount(), 2);
    EXPECT_EQ(table.TextAt(1, 0), g("王五"));
    // The negative amount of line 5 is refused as the record dialog refuses it.
    EXPECT_EQ(findingsOf(op->Report),
              (QStringList{u("第2行 金额 left-out"), u("第3行  left-out"), u("第5行 金额 error")}))
        << describe(op->Report);
    // Two left out, one refused and two taken account for the five lines. The progress counts each
    // of them, whether or not it gave a record.
    EXPECT_EQ(op->Report.LeftOutRows(), 2);
    EXPECT_EQ(op->Report.ErrorRows(), 1);
    EXPECT_EQ(op->Report.TakenRecords(), 2);
    EXPECT_EQ(op->Report.TakenAmount(), Currency::Parse("1323.3"));
    EXPECT_EQ(op->RecordTotal, 5);
    EXPECT_EQ(progress.Position(), 5);
  }
  RecordTable batch;
  DefineBatchLaiPanTable(batch);
  const auto op = import(dataFile("payroll_five_lines.txt"), kBatchData, batch, ',');
  ASSERT_EQ(op->Status, kStatusOk);
  QList<int> leftOut;
  for (const ImportProblem& p : op->Report.Problems())
    if (p.severity == ProblemSeverity::LeftOut) leftOut.append(p.where.row);
  EXPECT_EQ(leftOut, QList<int>{3}) << describe(op->Report);
}

TEST_F(TextFileTest, AmountThatRoundsToZeroIsLeftOutLikeZero) {
  RecordTable table;
  DefineLaiPanTable(table);
  // The amount is judged after rounding: 0.004 and -0.0049 both become zero, so the second is left
  // out and not refused as negative. 0.005 becomes 0.01 and is taken, with a warning because the
  // value changed. An empty amount counts as zero.
  const auto op =
      import(put("in.txt", g("甲,1,0.004,\r\n乙,2,-0.0049,\r\n丙,3,0.005,\r\n丁,4,,\r\n")),
             kPayrollData, table, ',');
  ASSERT_EQ(op->Status, kStatusOk);
  ASSERT_EQ(table.RecordCount(), 1);
  EXPECT_EQ(table.TextAt(0, 2), "0.01");
  EXPECT_EQ(findingsOf(op->Report),
            (QStringList{u("第1行 金额 left-out"), u("第2行 金额 left-out"),
                         u("第3行 金额 warning"), u("第4行 金额 left-out")}))
      << describe(op->Report);
}

// A line of separators and blanks alone carries no record, whatever the kind; a value that
// does not fit its field is no longer cut to nothing but refused.
TEST_F(TextFileTest, LineOfSeparatorsOnlyIsAnEmptyLine) {
  RecordTable table;
  DefineBatchLaiPanTable(table);
  const auto op = import(put("in.txt", g(",,,,\r\nUSA,P04,X1,张三,\r\n , ,\r\n,,,,工资,\r\n")),
                         kBatchData, table, ',');
  ASSERT_EQ(op->Status, kStatusOk);
  EXPECT_EQ(table.RecordCount(), 1);
  EXPECT_EQ(findingsOf(op->Report),
            (QStringList{u("第1行  left-out"), u("第3行  left-out"), u("第4行 客户性别* error")}))
      << describe(op->Report);
}

// A batch line whose values all stand after the last column carries no record either: taken,
// it would be exported as an empty line. The values are shown, and the lines around it taken.
TEST_F(TextFileTest, LineWithValuesOnlyAfterTheLastColumnCarriesNoRecord) {
  RecordTable table;
  DefineBatchLaiPanTable(table);
  // Forty-five separators lead well past the last of the 23 batch columns, so both values stand
  // where no field takes them. The line gets two findings: a warning for the surplus values, then
  // the note that it was left out.
  const QByteArray pastTheEnd = QByteArray(45, ',') + g("多余,值,");
  const auto op =
      import(put("in.txt", g("USA,P04,X1,张三,\r\n") + pastTheEnd + g("\r\nUSA,P04,X2,李四,\r\n")),
             kBatchData, table, ',');
  ASSERT_EQ(op->Status, kStatusOk);
  EXPECT_EQ(table.RecordCount(), 2);
  EXPECT_EQ(op->Report.TakenRecords(), 2);
  EXPECT_EQ(findingsOf(op->Report), (QStringList{u("第2行  warning"), u("第2行  left-out")}))
      << describe(op->Report);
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
  // Only name, account and amount are compared; the other four columns are not looked at.
  for (int r = 0; r < 4; ++r) EXPECT_EQ(rowOf(table, r).mid(0, 3), expected[r]) << r;
  // The total adds the stored amounts after rounding: 1.13 + 2 + 3.5 + 4 = 10.63.
  EXPECT_EQ(op->AmountTotal, Currency::Parse("10.63"));
  EXPECT_EQ(op->Report.TakenAmount(), Currency::Parse("10.63"));
  // Each change is shown with its value before and after.
  EXPECT_EQ(findingsOf(op->Report), (QStringList{u("第1行 金额 warning"), u("第3行 账号 warning")}))
      << describe(op->Report);
  const std::vector<ImportProblem>& problems = op->Report.Problems();
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0].value, u("1.125"));
  EXPECT_EQ(problems[0].after, u("1.13"));
  EXPECT_EQ(problems[1].value, u("12-34 56/78"));
  EXPECT_EQ(problems[1].after, u("12345678"));
}

TEST_F(TextFileTest, ValuesAreTakenAsTheLineHoldsThem) {
  const struct {
    const char* what;
    QByteArray line;
    char separator;
    QByteArrayList values;  // the seven payroll fields
    QStringList findings;
  } cases[] = {
      {"fewer values", g("张三,1,5"), ',', {g("张三"), "1", "5", "", "", "", ""}, {}},
      {"more values",
       g("张三;1;5;R;摘要;行;地;多余;更多;"),
       ';',
       {g("张三"), "1", "5", "R", g("摘要"), g("行"), g("地")},
       {u("第1行  warning")}},
      {"empty values inside",
       g("张三|1|5|||行|"),
       '|',
       {g("张三"), "1", "5", "", "", g("行"), ""},
       {}},
      {"account signs",
       g("张三,12-34 56/78\\9,1,"),
       ',',
       {g("张三"), "123456789", "1", "", "", "", ""},
       {u("第1行 账号 warning")}},
      {"account longer than its field until cleaned",
       g("张三,6222-0000-1111-2222-3333-4444-5555-666,1,"),
       ',',
       {g("张三"), "6222000011112222333344445555666", "1", "", "", "", ""},
       {u("第1行 账号 warning")}},
      {"names normalised",
       g("张。三，四,1,1,"),
       ',',
       {g("张.三.四"), "1", "1", "", "", "", ""},
       {u("第1行 户名 warning")}},
      {"blanks around the line",
       g("  张三,1,2,  "),
       ',',
       {g("张三"), "1", "2", "", "", "", ""},
       {}},
      {"bar in a character",
       QByteArray("\x95|\x95|x|1|3|"),
       '|',
       {QByteArray("\x95|\x95|x"), "1", "3", "", "", "", ""},
       {}},
      {"blanks of a value before empty values",
       g("张三\t1\t5\tR1 \t\t\t\t"),
       '\t',
       {g("张三"), "1", "5", "R1", "", "", ""},
       {}},
      {"UTF-8 text",
       u("王五,1,5,工资").toUtf8(),
       ',',
       {g("王五"), "1", "5", g("工资"), "", "", ""},
       {}},
  };
  // Each case gives exactly one record, so findings here can only be warnings. Signs are stripped
  // from an account before its width is tested: the long one has 38 bytes as written and 31
  // afterwards. A bar that is the second byte of a character does not split the value, and surplus
  // values cost a warning but not the record.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RecordTable table;
    DefineLaiPanTable(table);
    const auto op = import(put("in.txt", c.line + "\r\n"), kPayrollData, table, c.separator);
    ASSERT_EQ(op->Status, kStatusOk) << op->FailMessage.toStdString();
    ASSERT_EQ(table.RecordCount(), 1) << describe(op->Report);
    EXPECT_EQ(rowOf(table, 0), c.values);
    EXPECT_EQ(findingsOf(op->Report), c.findings) << describe(op->Report);
  }
}

// Each kind of finding, with the place the clerk sees and its severity; a line with an error
// or left out leaves nothing in the table.
TEST_F(TextFileTest, EachFindingHasItsPlaceAndSeverity) {
  // One character and 31 repeats make 32 characters, or 64 bytes of GBK, which is more than the
  // name field takes.
  const QByteArray longName = g("张") + QByteArray(g("三").repeated(31));
  const struct {
    const char* what;
    QByteArray text;
    char separator;
    const char* file;
    QStringList findings;
    int taken;
  } cases[] = {
      {"negative amount", g("张三,1,-1.125,"), ',', "in.txt", {u("第1行 金额 error")}, 0},
      {"no amount at all", g("张三,1,abc,"), ',', "in.txt", {u("第1行 金额 error")}, 0},
      {"character GBK cannot hold",
       u("王😀明,1,5,").toUtf8(),
       ',',
       "in.txt",
       {u("第1行 户名 error")},
       0},
      {"value longer than its field",
       longName + ",1,5,",
       ',',
       "in.txt",
       {u("第1行 户名 error")},
       0},
      {"byte the encoding cannot decode",
       QByteArray("\xB0,1,5,"),
       ',',
       "in.txt",
       {u("第1行 户名 error")},
       0},
      {"empty first value keeps its place",
       QByteArray("\t12345678\t100\t"),
       '\t',
       "in.txt",
       {u("第1行 户名 left-out")},
       0},
      {"blank account", g("张三, ,5,\t,"), ',', "in.txt", {u("第1行 账号 left-out")}, 0},
      {"no name nor account", g(",,5,"), ',', "in.txt", {u("第1行 户名 left-out")}, 0},
      {"zero amount", g("张三,1,0,"), ',', "in.txt", {u("第1行 金额 left-out")}, 0},
      {"no amount", g("张三,1,,"), ',', "in.txt", {u("第1行 金额 left-out")}, 0},
      {"values beyond the last column",
       g("张三,1,5,R,摘要,行,地,多余,"),
       ',',
       "in.txt",
       {u("第1行  warning")},
       1},
      {"heading line",
       g("户名,账号,金额,参考号,交易摘要,其他行账户开户行,其他行账户开户地,"),
       ',',
       "in.txt",
       {u("第1行  left-out")},
       0},
      {"heading line of the first columns",
       g(" 户名\t账号\t金额 "),
       '\t',
       "in.txt",
       {u("第1行  left-out")},
       0},
      {"a heading only on the first line",
       g("张三,1,5,\r\n户名,账号,金额,"),
       ',',
       "in.txt",
       {u("第2行 账号 warning"), u("第2行 金额 error")},
       1},
      {"text after a closing quote", g("\"张三\"x,1,5"), ',', "in.csv", {u("第1行 户名 error")}, 0},
      {"quote never closed",
       g("张三,1,5\r\n\"李四,2,6\r\n王五,3,7\r\n"),
       ',',
       "in.csv",
       {u("第2行 户名 error")},
       1},
      {"line numbers after a quoted line break",
       g("张三,1,\"5\r\n\",\r\n李四,2,-1\r\n"),
       ',',
       "in.csv",
       {u("第3行 金额 error")},
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RecordTable table;
    DefineLaiPanTable(table);
    const auto op = import(put(u(c.file), c.text), kPayrollData, table, c.separator);
    ASSERT_EQ(op->Status, kStatusOk) << op->FailMessage.toStdString();
    EXPECT_EQ(findingsOf(op->Report), c.findings) << describe(op->Report);
    EXPECT_EQ(table.RecordCount(), c.taken);
    EXPECT_EQ(op->Report.TakenRecords(), c.taken);
    // A refused line must not leave the table in the middle of an append.
    EXPECT_EQ(table.State(), TableState::Browse);
  }
}

TEST_F(TextFileTest, MessagesNameTheCharacterAndTheByte) {
  RecordTable table;
  DefineLaiPanTable(table);
  const auto op = import(put("in.txt", u("王😀明,1,5,\r\n").toUtf8()), kPayrollData, table, ',');
  ASSERT_EQ(op->Report.Problems().size(), 1u);
  EXPECT_EQ(op->Report.Problems()[0].value, u("王😀明"));
  // The character is named by its code point, since a clerk may not be able to tell from its
  // shape, or see at all, what GBK cannot hold.
  EXPECT_TRUE(op->Report.Problems()[0].message.contains(u("U+1F600"))) << describe(op->Report);
  const auto gbk = import(errorFile("line3_not_gbk.txt"), kPayrollData, table, ',');
  ASSERT_EQ(findingsOf(gbk->Report), QStringList{u("第3行 户名 error")});
  EXPECT_TRUE(gbk->Report.Problems()[0].message.contains(u("B0"))) << describe(gbk->Report);
  EXPECT_TRUE(gbk->Report.Problems()[0].message.contains(u("GBK"))) << describe(gbk->Report);
  // Both reads use the same table. The first took nothing, so the two records come from the second
  // file, from the lines that are not refused.
  EXPECT_EQ(table.RecordCount(), 2);
}

// Eight bad lines of twelve: all eight are reported in one read, the four good lines are
// taken in their order, and nothing of a bad line reaches the table.
TEST_F(TextFileTest, FileWithEightBadLinesReportsAllEightAtOnce) {
  const QString text = u("甲,1,1,\r\n"
                         "乙,2,abc,\r\n"
                         "丙,3,3,\r\n"
                         "丁,4,-5,\r\n"
                         "戊😀,5,5,\r\n"
                         "己,6,6,\r\n") +
                       u("庚").repeated(32) +
                       u(",7,7,\r\n"
                         "辛,8,1.2.3,\r\n"
                         "壬,9,--5,\r\n"
                         "癸,10,10,\r\n"
                         "子𠮷,11,11,\r\n"
                         "丑,") +
                       u("1").repeated(36) + u(",12,\r\n");
  RecordTable table;
  DefineLaiPanTable(table);
  addRecord(table, {"原有", "9", "9"});
  const auto op = import(put("in.txt", text.toUtf8()), kPayrollData, table, ',');
  ASSERT_EQ(op->Status, kStatusOk) << op->FailMessage.toStdString();
  QList<int> errorLines;
  for (const ImportProblem& p : op->Report.Problems()) {
    EXPECT_EQ(p.severity, ProblemSeverity::Error) << describe(op->Report);
    errorLines.append(p.where.row);
  }
  EXPECT_EQ(errorLines, (QList<int>{2, 4, 5, 7, 8, 9, 11, 12})) << describe(op->Report);
  EXPECT_EQ(op->Report.ErrorRows(), 8);
  EXPECT_EQ(rowsOf(table), (QList<QByteArrayList>{{g("原有"), "9", "9", "", "", "", ""},
                                                  {g("甲"), "1", "1", "", "", "", ""},
                                                  {g("丙"), "3", "3", "", "", "", ""},
                                                  {g("己"), "6", "6", "", "", "", ""},
                                                  {g("癸"), "10", "10", "", "", "", ""}}));
  EXPECT_EQ(table.State(), TableState::Browse);
  EXPECT_EQ(op->Report.TakenRecords(), 4);
  // The amounts of the good lines are 1 + 3 + 6 + 10 = 20. The 9 of the record already in the
  // table is not counted.
  EXPECT_EQ(op->Report.TakenAmount(), Currency::FromUnits(20));
}

// A value that cannot be taken is a finding of its line, never a failure: the earlier and
// later lines are taken, and the records the table held stay as they were.
TEST_F(TextFileTest, ErrorInLineSevenIsReportedAndTheOtherLinesAreTaken) {
  // Both settings must give the same table, since the read only carries the wish to clear and does
  // not act on it.
  for (const bool clear : {false, true}) {
    SCOPED_TRACE(clear);
    RecordTable table;
    DefineLaiPanTable(table);
    addRecord(table, {"原有甲", "1", "1"});
    addRecord(table, {"原有乙", "2", "2"});
    const QList<QByteArrayList> before = rowsOf(table);
    const auto op = import(errorFile("line7_bad_amount.txt"), kPayrollData, table, ',',
                           [clear](TextFormat& o) { o.ClearExisting = clear; });
    ASSERT_EQ(op->Status, kStatusOk) << op->FailMessage.toStdString();
    EXPECT_EQ(findingsOf(op->Report), QStringList{u("第7行 金额 error")});
    EXPECT_EQ(op->Report.Problems()[0].value, u("abc"));
    EXPECT_EQ(op->Report.Problems()[0].where.row, 7);
    EXPECT_EQ(rowsOf(table).mid(0, 2), before);
    ASSERT_EQ(table.RecordCount(), 9);
    EXPECT_EQ(table.TextAt(8, 0), g("人员8"));
    EXPECT_EQ(op->Report.TakenRecords(), 7);
    EXPECT_EQ(op->Report.TakenAmount(), Currency::FromUnits(2900));
    EXPECT_EQ(op->ClearExisting, clear);
  }
}

// Only a file that cannot be read as text fails, and it changes nothing.
TEST_F(TextFileTest, FilesThatCannotBeReadFail) {
  // The length is given because the literal holds NUL bytes, at which it would otherwise end.
  // Those bytes are also why the content is not accepted as text.
  const QString binary = put("book.txt", QByteArray("PK\x03\x04\x14\x00\x00\x00\x08\x00", 10));
  const struct {
    QString file;
    int kind;
    QString message;
  } cases[] = {
      {path("none.txt"), kPayrollData, u("无法打开文件 %1: 文件不存在").arg(path("none.txt"))},
      {dir.path(), kPayrollData, u("无法打开文件 %1: 这是一个文件夹").arg(dir.path())},
      {binary, kPayrollData, u("文件 %1 不是文本文件，无法导入.").arg(binary)},
      {dataFile("payroll_five_lines.txt"), kPayrollReturn, u("该文件类型不支持从Text文件读取.")},
      {dataFile("payroll_five_lines.txt"), kBatchReturn, u("该文件类型不支持从Text文件读取.")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message.toStdString());
    RecordTable table;
    // The table fits the kind of each case, so the last two cases fail because of the kind and not
    // because of the table's layout.
    DefineTableForKind(table, c.kind, true);
    addRecord(table, {"原有", "1", "1"});
    const auto op = import(c.file, c.kind, table, ',');
    EXPECT_EQ(op->Status, kStatusFailed);
    EXPECT_TRUE(op->FailMessage.startsWith(c.message)) << op->FailMessage.toStdString();
    EXPECT_EQ(table.RecordCount(), 1);
  }
}

TEST_F(TextFileTest, CancelledImportLeavesTheTableAsItWas) {
  QByteArray lines;
  // Lines that are left out also move the progress, so the cancel can fall among them, before a
  // record has been taken.
  for (int i = 0; i < 6; ++i) lines += g("张三,1,0,\r\n");  // zero amounts: left out
  lines += g("李四,2,5,\r\n");
  for (const bool clear : {false, true}) {
    SCOPED_TRACE(clear);
    RecordTable table;
    DefineLaiPanTable(table);
    addRecord(table, {"原有", "9", "9"});
    // The cancel is set again for each round, because both rounds use the same progress object.
    progress.CancelAfterMessages(3);
    const auto op = import(put("in.txt", lines), kPayrollData, table, ',',
                           [clear](TextFormat& o) { o.ClearExisting = clear; });
    EXPECT_EQ(op->Status, kStatusCancelled);
    EXPECT_EQ(progress.Position(), 3);
    EXPECT_EQ(rowsOf(table), (QList<QByteArrayList>{{g("原有"), "9", "9", "", "", "", ""}}));
  }
}

// The import never clears: it fills the staging table, and 清空现有数据 is carried to the
// caller, whose storing replaces the document's records.
TEST_F(TextFileTest, ClearingIsLeftToTheCallerThatStoresTheStagedRecords) {
  RecordTable document;
  DefineLaiPanTable(document);
  addRecord(document, {"原有", "9", "9"});
  StagedImport staged(document);
  const auto op = import(put("in.txt", g("新甲,1,1,\r\n新乙,2,x,\r\n新丙,3,2,\r\n")), kPayrollData,
                         staged.Table(), ',', [](TextFormat& o) { o.ClearExisting = true; });
  ASSERT_EQ(op->Status, kStatusOk);
  EXPECT_EQ(rowsOf(document), (QList<QByteArrayList>{{g("原有"), "9", "9", "", "", "", ""}}));
  EXPECT_EQ(staged.Table().RecordCount(), 2);
  EXPECT_EQ(op->AmountTotal, Currency::FromUnits(3));
  // Only this step changes the document: the flag carried by the operation makes the stored
  // records replace the old one, so two remain and not three.
  staged.StoreInto(document, op->ClearExisting);
  ASSERT_EQ(document.RecordCount(), 2);
  EXPECT_EQ(document.TextAt(0, 0), g("新甲"));
  EXPECT_EQ(document.TextAt(1, 0), g("新丙"));
}

// A bad line leaves the table's order, current record and index as they were.
TEST_F(TextFileTest, BadLineLeavesOrderAndIndexAsTheyWere) {
  RecordTable table;
  DefineLaiPanTable(table);
  addRecord(table, {"丙", "3", "3"});
  addRecord(table, {"甲", "1", "1"});
  addRecord(table, {"乙", "2", "2"});
  const IndexDef index{"MyIndex", {IndexKey{1, true}}};
  table.SetIndex(index);
  table.MoveTo(1);
  // This snapshot is taken under the index, so it records the sorted order. The single line of the
  // file is refused, so nothing may differ from it afterwards.
  const QList<QByteArrayList> shown = rowsOf(table);
  const auto op = import(put("in.txt", g("新,5,x,\r\n")), kPayrollData, table, ',',
                         [](TextFormat& o) { o.ClearExisting = true; });
  ASSERT_EQ(op->Status, kStatusOk);
  EXPECT_EQ(findingsOf(op->Report), QStringList{u("第1行 金额 error")});
  EXPECT_EQ(rowsOf(table), shown);
  EXPECT_EQ(table.CurrentRow(), 1);
  ASSERT_TRUE(table.CurrentIndex().has_value());
  EXPECT_EQ(table.CurrentIndex()->name, index.name);
  // Without the index the records show in the order they were added, 丙, 甲, 乙, so the read has not
  // moved them underneath either.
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
      {kBatchData, g("USA,P04,11-0X,张三,"), 2, "110X", false},
  };
  // Stripping comes first and the digit test second: "62-25 8" becomes 62258 and raises no doubt,
  // while 6225A8 still holds a letter. In the batch case 110X is stripped too but not tested.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line.constData());
    RecordTable table;
    DefineTableForKind(table, c.kind, true);
    const auto op = import(put("in.txt", c.line), c.kind, table, ',', [](TextFormat& o) {
      if (o.FileKind == kBatchData) o.PrimaryFields().append("AccField=XCTFIDC");
    });
    ASSERT_EQ(op->Status, kStatusOk) << op->FailMessage.toStdString();
    ASSERT_EQ(table.RecordCount(), 1) << describe(op->Report);
    EXPECT_EQ(table.TextAt(0, c.accountField), c.account);
    EXPECT_EQ(op->NonDigitAccountSeen, c.warned);
    // The account is named among the findings; no box interrupts the import.
    EXPECT_TRUE(op->Notices.isEmpty());
    // The search goes through the messages, because the non-digit finding does not have to be the
    // first one.
    bool named = false;
    for (const ImportProblem& p : op->Report.Problems())
      named = named || p.message.contains(QStringLiteral("非数字"));
    EXPECT_EQ(named, c.warned);
    // The cleaning is a warning with before and after.
    ASSERT_FALSE(op->Report.Problems().empty());
    // The first finding is the stripping, and its value afterwards must be the account as stored.
    EXPECT_EQ(op->Report.Problems()[0].after, QString::fromLatin1(c.account));
  }
}

// Without the window's field names there is no account to clean, no amount to sum and no
// filter of empty names; the value rules still hold for every field.
TEST_F(TextFileTest, WithoutFieldNamesTheValueRulesStillHold) {
  RecordTable table;
  DefineLaiPanTable(table);
  // The operation is built by hand, because the fixture's import would add the field names that
  // this test needs to be absent.
  auto op = std::make_unique<TextFormat>();
  op->ProgressDlg = &progress;
  op->FileName = put("in.txt", g("张三,1,-1,\r\n李四,3,1.125,\r\n"));
  op->FileKind = kPayrollData;
  op->PrimaryTable = &table;
  op->Separator = ',';
  op->Read();
  ASSERT_EQ(op->Status, kStatusOk);
  ASSERT_EQ(table.RecordCount(), 1);
  EXPECT_EQ(table.TextAt(0, 2), "1.13");
  EXPECT_EQ(findingsOf(op->Report), (QStringList{u("第1行 金额 error"), u("第2行 金额 warning")}));
  // The total stays zero although a record with 1.13 was taken: no field was named to be summed.
  // The negative amount is still refused and the other still rounded.
  EXPECT_EQ(op->AmountTotal, Currency());
}

// --- round trips --------------------------------------------------------------------------

// A code the batch layout's field takes, or nothing for a field without codes.
QByteArray batchCode(const QByteArray& field, int r) {
  // Odd and even rows use different codes where a field has two, so a round trip covers both. An
  // empty result tells the caller to make up a text of its own.
  const bool odd = r % 2 != 0;
  if (field == "XCNRCOD" || field == "XFTCCNR" || field == "XADRCNR") return "USA";
  if (field == "XBTHCNR") return odd ? "CHN" : "HKG";
  if (field == "XCTFTYP") return odd ? "P04" : "P05";
  if (field == "XCLTGND") return odd ? "F" : "M";
  if (field == "XVCTCOD") return odd ? "2-01" : "2-08";
  if (field == "XOTCFLG") return odd ? "Y" : "N";
  if (field == "XNIDRSN") return odd ? "A" : "B";
  return {};
}

// Values of every field that a text line carries back unchanged.
void fillForRoundTrip(RecordTable& table, int kind, int count) {
  for (int r = 0; r < count; ++r) {
    table.Append();
    for (int f = 0; f < table.FieldCount(); ++f) {
      const FieldDef& def = table.Field(f);
      // Some fields stay empty; an amount written as a number never does.
      // Payroll and withholding take no line without its name, account and amount.
      const bool required = kind == kBatchData ? f == 0 : f < 3;
      // The gaps move by one column from row to row: row 0 leaves field 5 empty, row 1 field 4. In
      // row 3 the turn falls on field 2, the payroll amount, which is filled all the same because
      // the import would leave out that line.
      if ((r + f) % 6 == 5 && !required) continue;
      switch (def.type) {
        case FieldType::Currency:
          // The cents run from 10 to 99, so there are always two decimals and nothing is rounded
          // on the way. Row 0, field 2 gives 2.10. No amount is zero or negative, which payroll
          // would not take.
          table.SetAsText(f,
                          QByteArray::number(r * 1000 + f) + "." + QByteArray::number(10 + r % 90));
          break;
        case FieldType::Integer:
          // The numbers also pass as dates while the row stays below 31; twelve rows end at
          // 19900112.
          table.SetAsText(f, QByteArray::number(19900101 + r));
          break;
        case FieldType::Text:
          // The order of these tests matters. Accounts must be digits to come back without a
          // warning, and coded fields must get their code before the width rule would give them a
          // single letter.
          if (def.name.toUpper().contains("EACNBR"))
            table.SetAsText(f, "6225880" + QByteArray::number(r));
          else if (const QByteArray code = batchCode(def.name, r); !code.isEmpty())
            table.SetAsText(f, code);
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
      // Twelve rows run twice through the six-step pattern of empty fields, so each optional field
      // is empty in two rows.
      fillForRoundTrip(source, kind, 12);
      const QString file = path("trip.txt");
      const auto out = exportTo(file, kind, &source, separator);
      ASSERT_EQ(out->Status, kStatusOk) << out->FailMessage.toStdString();
      RecordTable back;
      DefineTableForKind(back, kind, true);
      const auto in = import(file, kind, back, separator);
      ASSERT_EQ(in->Status, kStatusOk) << in->FailMessage.toStdString();
      // Errors are ruled out separately, so that a refused line shows its message and not just a
      // missing row.
      EXPECT_FALSE(in->Report.HasErrors()) << describe(in->Report);
      EXPECT_EQ(rowsOf(back), rowsOf(source));
      // The rows above compare equal even if a null came back as an empty text, so this loop
      // compares null with null field by field.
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
  // Both tables need the same added fields in the same order, because the file has no heading line
  // and its columns are matched by position alone.
  RecordTable source;
  define(source);
  fillForRoundTrip(source, kBatchData, 3);
  const auto out = exportTo(path("b.txt"), kBatchData, &source, '\t');
  ASSERT_EQ(out->Status, kStatusOk) << out->FailMessage.toStdString();
  // The layout's 23 fields and the two added ones give 25 separators.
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
  // The return kind follows the rule for payroll here: name, account and amount are filled in each
  // row, so the payroll import below leaves no line out.
  fillForRoundTrip(succ, kPayrollReturn, 5);
  const auto out = exportTo(path("STK1.txt"), kPayrollReturn, &succ, ',');
  ASSERT_EQ(out->Status, kStatusOk) << out->FailMessage.toStdString();
  RecordTable back;
  DefineLaiPanTable(back);
  const auto in = import(path("STK1.txt"), kPayrollData, back, ',');
  ASSERT_EQ(in->Status, kStatusOk) << in->FailMessage.toStdString();
  // The two layouts name their fields differently, but the seven columns stand in the same order,
  // so the rows can be compared directly.
  EXPECT_EQ(rowsOf(back), rowsOf(succ));
}

// --- choosing the files -------------------------------------------------------------------

TEST_F(TextFileTest, ImportAsksForATextFileAndDefersTheClearing) {
  const PortCommand& command = NamedCommand("miTextTo");
  const PortFileInfo asked = PortFileInfoFor(command);
  EXPECT_EQ(asked.Title, u("读取Text文件"));
  EXPECT_EQ(asked.Filter, u("文本文件(*.txt;*.csv)|*.txt;*.csv"));
  EXPECT_EQ(asked.DefaultExt, u(".txt"));
  EXPECT_EQ(asked.ForRead, 1);
  EXPECT_EQ(asked.Option, 0);

  RecordTable table;
  DefineLaiPanTable(table);
  addRecord(table, {"原有", "1", "1"});
  // The dialog's answer is played by changing a copy of what was asked. SettingsFrom turns it into
  // settings, and the reader is built from those but is not run in this test.
  PortFileInfo answer = asked;
  answer.FileName = path("in.txt");
  answer.Separator = ';';
  answer.ClearData = true;
  const auto op = TextFormat::Port().NewReader(kPayrollData, SettingsFrom(command, answer));
  op->ProgressDlg = &progress;
  // A cast to a reference throws if the reader is of another type, so this line also checks the
  // type.
  const auto& text = dynamic_cast<const TextFormat&>(*op);
  EXPECT_EQ(text.FileName, path("in.txt"));
  EXPECT_EQ(text.Separator, ';');
  EXPECT_TRUE(text.ClearExisting);
  EXPECT_EQ(table.RecordCount(), 1);

  answer.FileName = "x.txt";
  answer.ClearData = false;
  EXPECT_FALSE(
      TextFormat::Port().NewReader(kPayrollData, SettingsFrom(command, answer))->ClearExisting);
}

// The dialog's default separator is the tab; a CSV file is comma-separated unless another
// separator was chosen.
TEST_F(TextFileTest, CsvFileTakesTheCommaUnlessAnotherSeparatorWasChosen) {
  // The tab is what the dialog starts with, so a tab that was chosen on purpose cannot be told
  // from an untouched setting, and a CSV file gets the comma in both cases. The extension is
  // compared without regard to case.
  const struct {
    const char* file;
    char chosen;
    char separator;
  } cases[] = {
      {"in.csv", '\t', ','}, {"IN.CSV", '\t', ','},  {"in.csv", ';', ';'},
      {"in.csv", '|', '|'},  {"in.txt", '\t', '\t'}, {"in.txt", ',', ','},
  };
  const PortCommand& command = NamedCommand("miTextTo");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    PortFileInfo answer = PortFileInfoFor(command);
    answer.FileName = path(u(c.file));
    answer.Separator = c.chosen;
    const auto op = TextFormat::Port().NewReader(kPayrollData, SettingsFrom(command, answer));
    op->ProgressDlg = &progress;
    EXPECT_EQ(dynamic_cast<const TextFormat&>(*op).Separator, c.separator);
  }
}

TEST_F(TextFileTest, ExportOfADataKindAsksForOneFile) {
  const PortCommand& command = NamedCommand("miToText");
  // With one of the data kinds the export asks for a single file; the same command asks for two
  // when the kind is a return, as the next test shows.
  EXPECT_FALSE(AsksForReturnFiles(command, kBatchData));
  PortFileInfo asked = PortFileInfoFor(command);
  EXPECT_EQ(asked.Title, u("写入Text文件"));
  EXPECT_EQ(asked.Filter, u("文本文件(*.txt)|*.txt"));
  EXPECT_EQ(asked.DefaultExt, u(".txt"));
  EXPECT_EQ(asked.ForRead, 0);
  asked.FileName = path("out.txt");
  asked.Separator = '|';
  const auto op = TextFormat::Port().NewWriter(kBatchData, SettingsFrom(command, asked));
  op->ProgressDlg = &progress;
  EXPECT_EQ(op->FileName, path("out.txt"));
  EXPECT_EQ(dynamic_cast<const TextFormat&>(*op).Separator, '|');
}

TEST_F(TextFileTest, ExportOfAReturnAsksForTwoFiles) {
  const PortCommand& command = NamedCommand("miToText");
  ASSERT_TRUE(AsksForReturnFiles(command, kPayrollReturn));
  // The folder ends with its separator, because the full name is expected to be folder and file
  // name simply put together.
  const QString folder = dir.path() + QDir::separator();
  ReturnExportFileInfo asked = ReturnExportFileInfoFor(command, true, true);
  EXPECT_EQ(asked.Title, u("写入Text文件"));
  EXPECT_EQ(asked.Extension, u(".txt"));
  EXPECT_TRUE(asked.ExportSucc);
  EXPECT_TRUE(asked.ExportFail);
  EXPECT_TRUE(asked.ChooseTables);
  EXPECT_EQ(asked.FolderMode, 0);
  asked.Folder = folder;
  asked.SuccFileName = "S.txt";
  asked.FailFileName = "F.txt";
  // The succeeded part is switched off after both names were given. Its path must then be empty,
  // while the failed file keeps its place as the second name and does not move up to the first.
  asked.ExportSucc = false;
  asked.Separator = ',';
  const PortSettings settings = SettingsFrom(command, asked);
  EXPECT_TRUE(settings.FileName.isEmpty());
  EXPECT_EQ(settings.SecondFileName, folder + "F.txt");
  const auto op = TextFormat::Port().NewWriter(kPayrollReturn, settings);
  op->ProgressDlg = &progress;
  EXPECT_EQ(dynamic_cast<const TextFormat&>(*op).SecondFileName, folder + "F.txt");
  EXPECT_EQ(dynamic_cast<const TextFormat&>(*op).Separator, ',');
}

}  // namespace
}  // namespace ordal
