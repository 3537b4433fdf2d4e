// Imports that find the columns by their titles: the synonyms, the heading row, HR workbooks
// (openpyxl and LibreOffice) and text files as their systems export them, total rows and
// profiles kept for the next month.

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QProcess>

#include <gtest/gtest.h>

#include "datafiles/column_map.h"
#include "datafiles/port_file_info.h"
#include "excel_fixture.h"
#include "feedback/import_problem.h"
#include "import_findings.h"
#include "porting/excel_format.h"
#include "porting/heading_row.h"
#include "porting/heading_synonyms.h"
#include "porting/import_profile.h"
#include "porting/import_profile_store.h"
#include "porting/mapped_columns.h"
#include "porting/mapping_proposal.h"
#include "porting/text_format.h"
#include "records/layouts.h"
#include "records/record_table.h"
#include "text/gbk.h"

namespace ordal {
namespace {

using excel_test::ExcelTest;
using excel_test::OneSheet;
using excel_test::RunPython;
using excel_test::WriteWorkbookWithOpenpyxl;

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

// ---- synonyms --------------------------------------------------------------------------

struct SynonymCase {
  int kind;
  const char* column;
  const char* heading;
  bool matches;
};

TEST(HeadingSynonymsTest, TableOfCases) {
  const SynonymCase cases[] = {
      {kPayrollData, "户名", "姓名", true},
      {kPayrollData, "户名", "收款人", true},
      {kPayrollData, "户名", " 姓  名 ", true},
      {kPayrollData, "户名", "户名*", true},
      {kPayrollData, "户名", "部门", false},
      {kPayrollData, "账号", "卡号", true},
      {kPayrollData, "账号", "银行卡号", true},
      {kPayrollData, "账号", "收款账号", true},
      {kPayrollData, "账号", "帐号", true},        // the older character
      {kPayrollData, "账号", "银行\n卡号", true},  // a title broken over two lines in its cell
      {kPayrollData, "账号", "身份证号", false},
      {kPayrollData, "金额", "实发工资", true},
      {kPayrollData, "金额", "实发金额", true},
      {kPayrollData, "金额", "金额", true},
      {kPayrollData, "金额", "实发工资（元）", true},
      {kPayrollData, "金额", "金额(元)", true},
      {kPayrollData, "金额", "应发工资", false},  // gross pay is never what is paid
      {kPayrollData, "金额", "扣款", false},
      {kPayrollData, "参考号", "工号", false},
      {kWithholdingData, "账号", "扣款账号", true},
      {kBatchData, "证件号码*", "身份证号", true},
      {kBatchData, "证件号码*", "证件号码", true},
      {kBatchData, "证件号码*", "证件号码*", true},
      {kBatchData, "客户姓名*", "姓名", true},
      {kBatchData, "手机号码*", "手机", true},
      {kBatchData, "是否为其他国家（地区）税收居民*", "是否为其他国家(地区)税收居民", true},
      {kBatchData, "地址：国家", "地址:国家", true},
      {kBatchData, "证件号码*", "卡号", false},
  };
  for (const SynonymCase& c : cases) {
    EXPECT_EQ(HeadingSynonyms::Matches(c.kind, u(c.column), u(c.heading)), c.matches)
        << c.column << " / " << c.heading;
  }
}

// ---- heading row -------------------------------------------------------------------------

class HeadingRowTest : public ExcelTest {
 protected:
  void SetUp() override {
    ExcelTest::SetUp();
    DefineLaiPanTable(table);
    BuildColumnMap(table, kPayrollData, false, map);
  }
  RecordTable table;
  FieldInfos map;
};

TEST_F(HeadingRowTest, FirstOfTheFirstTenRowsWithTwoTitles) {
  std::vector<QStringList> rows = {
      {u("某某公司2026年12月工资表")},
      {u("单位：元"), u("姓名")},  // one title is no heading
      {u("工号"), u("部门"), u("姓名"), u("银行卡号"), u("实发工资")},
      {u("001"), u("财务"), u("张三"), u("6222"), u("100")},
  };
  std::optional<HeadingRow> h = HeadingRow::Find(rows, kPayrollData, map);
  ASSERT_TRUE(h);
  EXPECT_EQ(h->row, 3);

  // Below the tenth row a heading is not looked for.
  std::vector<QStringList> late(10, QStringList{u("说明")});
  late.push_back({u("姓名"), u("卡号"), u("金额")});
  EXPECT_FALSE(HeadingRow::Find(late, kPayrollData, map));
  late.erase(late.begin());
  ASSERT_TRUE(HeadingRow::Find(late, kPayrollData, map));
  EXPECT_EQ(HeadingRow::Find(late, kPayrollData, map)->row, 10);
}

TEST_F(HeadingRowTest, ColumnsResolveByChoiceTitleAndSynonym) {
  const HeadingRow heading{1,
                           {u("工号"), u("卡号"), u("账号"), u("姓名"), u("应发工资"),
                            u("实发工资"), u("备注"), QString()}};
  MappedColumns m = MappedColumns::Resolve(ColumnMapping::ByTitle(), kPayrollData, map, heading);
  EXPECT_EQ(m.columnOf[0], 4);  // 户名 <- 姓名
  EXPECT_EQ(m.columnOf[1], 3);  // 账号: its own title before the synonym 卡号
  EXPECT_EQ(m.columnOf[2], 6);  // 金额 <- 实发工资, never 应发工资
  EXPECT_EQ(m.columnOf[3], 0);
  EXPECT_TRUE(m.Refusal().isEmpty());
  QStringList unmatched;
  for (const auto& x : m.unmatched) unmatched << HeadingRow::ColumnLetters(x.column) + x.title;
  EXPECT_EQ(unmatched, QStringList({u("A工号"), u("B卡号"), u("E应发工资"), u("G备注")}));

  // Two synonyms of one field and not its own title: neither is taken, the clerk must choose.
  const HeadingRow two{1, {u("姓名"), u("卡号"), u("银行卡号"), u("金额")}};
  m = MappedColumns::Resolve(ColumnMapping::ByTitle(), kPayrollData, map, two);
  EXPECT_EQ(m.columnOf[1], 0);
  EXPECT_TRUE(m.missingRequired.isEmpty());
  EXPECT_EQ(m.ambiguous, QStringList{u("账号（\"卡号\"、\"银行卡号\"）")});
  EXPECT_TRUE(m.Refusal().contains(m.ambiguous[0]));

  // The clerk's choices win, by title or by letters; a title the file lacks is refused.
  ColumnMapping chosen = ColumnMapping::ByTitle();
  chosen.Choose(u("账号"), u("卡号"));
  chosen.Choose(u("金额"), u("h"));
  chosen.Choose(u("参考号"), u("工号"));
  m = MappedColumns::Resolve(chosen, kPayrollData, map, heading);
  EXPECT_EQ(m.columnOf[1], 2);
  EXPECT_EQ(m.columnOf[2], 8);
  EXPECT_EQ(m.columnOf[3], 1);
  chosen.Choose(u("户名"), u("员工"));
  chosen.Choose(u("金额"), QString());  // no column at all: a required field without one
  m = MappedColumns::Resolve(chosen, kPayrollData, map, heading);
  EXPECT_EQ(m.unknownSources, QStringList{u("户名=员工")});
  EXPECT_EQ(m.missingRequired, QStringList({u("户名"), u("金额")}));
  EXPECT_TRUE(m.Refusal().contains(u("户名、金额"))) << m.Refusal().toStdString();
}

// ---- workbooks -------------------------------------------------------------------------

// The HR system's workbook: two title rows (the first merged across), the heading in row 3
// with columns the bank does not need, a total row at the foot.
void writeHrWorkbook(const QString& file, double total, bool merged = true) {
  static const QString script = QStringLiteral(R"(
import json, sys, openpyxl
total = json.loads(sys.argv[2])
wb = openpyxl.Workbook()
ws = wb.active
ws["A1"] = "某某科技有限公司2026年12月工资表"
if sys.argv[3] == "1":
    ws.merge_cells("A1:H1")
ws["A2"] = "制表日期：2026-12-31"
ws.append(["工号", "部门", "姓名", "银行卡号", "应发工资", "扣款", "实发工资", "备注"])
ws.append(["001", "财务部", "张三", "6222 0000 0001", 9000, 1000.5, 7999.5, "十二月"])
ws.append(["002", "研发部", "李四", "62220000002", 12000, 2000, 10000, None])
ws.append(["003", "研发部", "王五", "62220000003", 5000, 0, 5000.25, "补发"])
ws.append(["合计", None, None, None, 26000, 3000.5, total, None])
wb.save(sys.argv[1])
)");
  RunPython(script, {file, QString::number(total, 'g', 17),
                     merged ? QStringLiteral("1") : QStringLiteral("0")});
}

class TitledImportTest : public ExcelTest {
 protected:
  void SetUp() override {
    ExcelTest::SetUp();
    DefineLaiPanTable(table);
  }

  ExcelFormat& readExcel(const QString& file, const ColumnMapping& mapping,
                         int kind = kPayrollData) {
    excel = std::make_unique<ExcelFormat>();
    excel->FileName = file;
    excel->FileKind = uint8_t(kind);
    excel->PrimaryTable = &table;
    excel->Mapping = mapping;
    if (kind != kBatchData) excel->PrimaryFields() << "AccField=xEacNbr";
    excel->PrimaryFields() << "AmtField=xTrxAmt";
    excel->Read();
    return *excel;
  }

  QString text(int row, const char* field) const {
    return FromGbk(table.TextAt(row, table.FieldIndex(field)));
  }
  QStringList names() const {
    QStringList out;
    for (int r = 0; r < table.RecordCount(); ++r) out << text(r, "xEacNam");
    return out;
  }
  QStringList warnings(const ImportReport& report) const {
    QStringList out;
    for (const ImportProblem& p : report.Problems())
      if (p.severity == ProblemSeverity::Warning) out << p.where.place + u' ' + p.message;
    return out;
  }

  RecordTable table;
  std::unique_ptr<ExcelFormat> excel;
};

TEST_F(TitledImportTest, HrWorkbookAsItIs) {
  const QString file = path("hr.xlsx");
  writeHrWorkbook(file, 22999.75);
  ExcelFormat& r = readExcel(file, ColumnMapping::ByTitle());
  ASSERT_EQ(r.Status, kStatusOk) << r.FailMessage.toStdString();
  EXPECT_EQ(names(), QStringList({u("张三"), u("李四"), u("王五")}));
  EXPECT_EQ(text(0, "xEacNbr"), u("622200000001"));
  EXPECT_EQ(text(0, "xTrxAmt"), u("7999.5"));  // 实发工资, not 应发工资
  EXPECT_EQ(text(2, "xTrxAmt"), u("5000.25"));
  EXPECT_TRUE(table.IsNullAt(0, table.FieldIndex("xCprAct")));  // 工号 goes nowhere
  EXPECT_TRUE(table.IsNullAt(0, table.FieldIndex("xTrxTxt")));  // nor does 备注
  EXPECT_EQ(r.Report.TakenRecords(), 3);
  EXPECT_EQ(r.Report.TakenAmount(), Currency::Parse("22999.75"));

  using testing::FindingsAt;
  // The rows above the heading and the heading itself are no records.
  EXPECT_EQ(FindingsAt(r.Report, 1).value(0).section('|', 0, 0), u("left-out"));
  EXPECT_EQ(FindingsAt(r.Report, 2).value(0).section('|', 0, 0), u("left-out"));
  // Every column that goes nowhere is listed once, at its title.
  const QStringList heading = FindingsAt(r.Report, 3);
  EXPECT_EQ(heading.size(), 6) << heading.join('\n').toStdString();
  for (const char* title : {"工号", "部门", "应发工资", "扣款", "备注"})
    EXPECT_TRUE(heading.filter(u(title)).size() == 1) << title;
  // The total row is left out, and agrees with what was taken: no warning.
  const QStringList total = FindingsAt(r.Report, 7);
  ASSERT_EQ(total.size(), 1) << total.join('\n').toStdString();
  EXPECT_TRUE(total[0].startsWith(u("left-out||合计行"))) << total[0].toStdString();
}

TEST_F(TitledImportTest, WrongTotalRowIsAWarning) {
  const QString file = path("hr.xlsx");
  writeHrWorkbook(file, 23000, false);
  ExcelFormat& r = readExcel(file, ColumnMapping::ByTitle());
  ASSERT_EQ(r.Status, kStatusOk) << r.FailMessage.toStdString();
  EXPECT_EQ(table.RecordCount(), 3);
  const QStringList total = testing::FindingsAt(r.Report, 7);
  ASSERT_EQ(total.size(), 2) << total.join('\n').toStdString();
  EXPECT_TRUE(total[1].startsWith(u("warning|")));
  EXPECT_TRUE(total[1].contains(u("23,000.00")) && total[1].contains(u("22,999.75")))
      << total[1].toStdString();
}

// A total written as a formula that no spreadsheet has calculated (openpyxl stores none) cannot
// be compared: said, never passed as agreeing.
TEST_F(TitledImportTest, UncalculatedTotalIsSaid) {
  const QString file = path("formula.xlsx");
  WriteWorkbookWithOpenpyxl(
      file, OneSheet({QJsonArray{"姓名", "卡号", "实发工资"}, QJsonArray{"张三", "6222", 10},
                      QJsonArray{"合计", QJsonValue(), "=SUM(C2:C2)"}}));
  ExcelFormat& r = readExcel(file, ColumnMapping::ByTitle());
  ASSERT_EQ(r.Status, kStatusOk) << r.FailMessage.toStdString();
  EXPECT_EQ(table.RecordCount(), 1);
  const QStringList total = testing::FindingsAt(r.Report, 3);
  ASSERT_EQ(total.size(), 2) << total.join('\n').toStdString();
  EXPECT_TRUE(total[1].startsWith(u("warning|")) && total[1].contains(u("未能与导入的金额核对")))
      << total[1].toStdString();
}

TEST_F(TitledImportTest, FixedOrderStaysAsItWas) {
  // The same workbook in the fixed order reads its title rows as records: what the clerk
  // rearranged by hand before. By titles nothing of that happens.
  const QString file = path("hr.xlsx");
  writeHrWorkbook(file, 22999.75);
  ExcelFormat& r = readExcel(file, ColumnMapping());
  ASSERT_EQ(r.Status, kStatusOk);
  EXPECT_NE(names(), QStringList({u("张三"), u("李四"), u("王五")}));
}

TEST_F(TitledImportTest, RequiredFieldWithoutAColumnImportsNothing) {
  const QString file = path("nocard.xlsx");
  WriteWorkbookWithOpenpyxl(
      file, OneSheet({QJsonArray{"姓名", "部门", "实发工资"}, QJsonArray{"张三", "财务", 100}}));
  ExcelFormat& r = readExcel(file, ColumnMapping::ByTitle());
  EXPECT_EQ(r.Status, kStatusFailed);
  EXPECT_TRUE(r.FailMessage.contains(u("账号"))) << r.FailMessage.toStdString();
  EXPECT_EQ(table.RecordCount(), 0);

  // Nor without a heading row at all.
  const QString bare = path("bare.xlsx");
  // Appended: a braced list of one array is taken as a copy of it by some compilers.
  QJsonArray bareRows;
  bareRows.append(QJsonArray{"张三", "6222", 100});
  WriteWorkbookWithOpenpyxl(bare, OneSheet(bareRows));
  EXPECT_EQ(readExcel(bare, ColumnMapping::ByTitle()).Status, kStatusFailed);
  EXPECT_TRUE(excel->FailMessage.contains(u("标题行")));
}

// LibreOffice, the independent spreadsheet, writes the workbook from a CSV: another order,
// extra columns, a 小计 and a 总计 row.
TEST_F(TitledImportTest, LibreOfficeWorkbookInAnotherOrder) {
  if (excel_test::FindLibreOffice().isEmpty()) GTEST_SKIP() << "LibreOffice is not installed";
  const QString csv = path("month.csv");
  QFile f(csv);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(u("序号,收款账号,开户银行,实发金额,收款人,岗位\n"
            "1,62220001,工商银行,100.10,张三,会计\n"
            "2,62220002,建设银行,200.20,李四,出纳\n"
            "小计,,,300.30,,\n"
            "3,62220003,农业银行,300,王五,司机\n"
            "总计,,,600.40,,\n")
              .toUtf8());
  f.close();
  const QString xlsx = excel_test::ConvertWithLibreOffice(csv, QStringLiteral("xlsx"), dir.path(),
                                                          QStringLiteral("CSV:44,34,76"));
  ASSERT_FALSE(xlsx.isEmpty());
  ExcelFormat& r = readExcel(xlsx, ColumnMapping::ByTitle());
  ASSERT_EQ(r.Status, kStatusOk) << r.FailMessage.toStdString();
  EXPECT_EQ(names(), QStringList({u("张三"), u("李四"), u("王五")}));
  EXPECT_EQ(text(1, "xEacNbr"), u("62220002"));
  EXPECT_EQ(text(1, "xEacBnk"), u("建设银行"));
  EXPECT_EQ(text(2, "xTrxAmt"), u("300"));
  // The 小计 agrees with its two rows; the 总计 (600.40 against 600.30) does not.
  const QStringList w = warnings(r.Report);
  EXPECT_EQ(w.filter(u("小计")).size(), 0) << w.join('\n').toStdString();
  ASSERT_EQ(w.filter(u("总计")).size(), 1) << w.join('\n').toStdString();
  EXPECT_TRUE(w.filter(u("总计"))[0].contains(u("600.30")));
  EXPECT_EQ(w.filter(u("岗位")).size(), 1);
  EXPECT_EQ(w.filter(u("序号")).size(), 1);
}

// The batch layout by titles: the columns in the HR system's order, the rules on each row.
TEST_F(TitledImportTest, BatchOpeningByTitles) {
  RecordTable batch;
  DefineBatchLaiPanTable(batch);
  const QString file = path("batch.xlsx");
  WriteWorkbookWithOpenpyxl(
      file, OneSheet({QJsonArray{"员工花名册"},
                      QJsonArray{"姓名", "身份证号", "性别", "手机", "证件类型", "国籍", "职业",
                                 "证件到期日期", "是否为其他国家（地区）税收居民", "部门"},
                      QJsonArray{"张三", "110101199001011234", "M", "13800000000", "P01", "CHN",
                                 "1-01", "20300101", "N", "财务"},
                      QJsonArray{"李四", "110101199001011244", "F", QJsonValue(), "P01", "CHN",
                                 "1-01", "20300101", "N", "研发"}}));
  excel = std::make_unique<ExcelFormat>();
  excel->FileName = file;
  excel->FileKind = kBatchData;
  excel->PrimaryTable = &batch;
  excel->Mapping = ColumnMapping::ByTitle();
  excel->PrimaryFields() << "AmtField=xTrxAmt";
  excel->Read();
  ASSERT_EQ(excel->Status, kStatusOk) << excel->FailMessage.toStdString();
  ASSERT_EQ(batch.RecordCount(), 1)
      << testing::FindingsAt(excel->Report, 3).join('\n').toStdString();
  EXPECT_EQ(FromGbk(batch.TextAt(0, batch.FieldIndex("XCLTNAM"))), u("张三"));
  EXPECT_EQ(FromGbk(batch.TextAt(0, batch.FieldIndex("XCTFIDC"))), u("110101199001011234"));
  EXPECT_EQ(FromGbk(batch.TextAt(0, batch.FieldIndex("XCNRCOD"))), u("CHN"));
  // The missing mobile number of row 4 is reported under the file's own title.
  const QStringList row4 = testing::FindingsAt(excel->Report, 4);
  ASSERT_FALSE(row4.isEmpty());
  EXPECT_TRUE(row4[0].startsWith(u("error|")) && row4[0].contains(u("'手机'")))
      << row4.join('\n').toStdString();
}

// ---- text files ------------------------------------------------------------------------

TEST_F(TitledImportTest, TextFileWithAHeadingLine) {
  const QString file = path("hr.csv");
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(
      ToGbk(u("2026年12月工资\r\n"
              "工号,姓名,实发工资,银行卡号,备注\r\n"
              "001,张三,\"1,000.50\",6222-01,\r\n"
              "002,李四,2000,622202,\"多行\n备注\"\r\n"
              "合计,,3000.50,,\r\n")));
  f.close();
  TextFormat op;
  op.FileName = file;
  op.FileKind = kPayrollData;
  op.PrimaryTable = &table;
  op.Separator = ',';
  op.Mapping = ColumnMapping::ByTitle();
  op.PrimaryFields() << "AccField=xEacNbr"
                     << "AmtField=xTrxAmt";
  op.Read();
  ASSERT_EQ(op.Status, kStatusOk) << op.FailMessage.toStdString();
  EXPECT_EQ(names(), QStringList({u("张三"), u("李四")}));
  EXPECT_EQ(text(0, "xEacNbr"), u("622201"));
  EXPECT_EQ(text(1, "xTrxAmt"), u("2000"));
  EXPECT_EQ(op.Report.TakenRecords(), 2);
  EXPECT_TRUE(warnings(op.Report).filter(u("备注")).size() == 1);
  EXPECT_TRUE(warnings(op.Report).filter(u("合计")).isEmpty());
  const QStringList total = testing::FindingsAt(op.Report, 6);
  ASSERT_EQ(total.size(), 1) << testing::FindingsAt(op.Report, 5).join('\n').toStdString();
  EXPECT_TRUE(total[0].contains(u("合计行")));
}

// ---- profiles --------------------------------------------------------------------------

TEST(ImportProfileTest, TextRoundTripAndDamagedFiles) {
  ImportProfile p;
  p.name = u("人事系统工资表");
  p.kind = kWithholdingData;
  p.mapping.headingRow = 3;
  p.mapping.Choose(u("户名"), u("姓名"));
  p.mapping.Choose(u("金额"), u("实发工资"));
  p.mapping.Choose(u("参考号"), QString());
  const QByteArray text = p.ToText();
  EXPECT_TRUE(QString::fromUtf8(text).contains(u("户名=姓名\r\n")));
  QString error;
  std::optional<ImportProfile> back = ImportProfile::FromText(text, &error);
  ASSERT_TRUE(back) << error.toStdString();
  EXPECT_EQ(back->name, p.name);
  EXPECT_EQ(back->kind, kWithholdingData);
  EXPECT_EQ(back->mapping, p.mapping);

  // A clerk's hand-written file without the mark, with comments and LF lines.
  back = ImportProfile::FromText(
      u("# 工资\n[导入方案]\n名称=X\n单据=代发\n[栏目]\n账号 = 卡号\n").toUtf8(), &error);
  ASSERT_TRUE(back) << error.toStdString();
  EXPECT_EQ(back->mapping.SourceOf(u("账号")), u("卡号"));
  EXPECT_EQ(back->mapping.headingRow, 0);

  for (const char* bad :
       {"[导入方案]\n名称=X\n单据=工资\n", "[导入方案]\n名称=X\n", "[导入方案]\n单据=代发\n",
        "名称=X\n", "[导入方案]\n名称=X\n单据=代发\n标题行=11\n",
        "[导入方案]\n名称=X\n单据=代发\n[栏目]\n户名=a\n户名=b\n"}) {
    EXPECT_FALSE(ImportProfile::FromText(QByteArray(bad), &error)) << bad;
    EXPECT_FALSE(error.isEmpty());
  }
}

TEST(ImportProfileStoreTest, NamesThatAreNoPlainFileName) {
  for (const char* bad : {"", " a", "a/b", "..\\x", "..", ".hidden", "a:b", "a*", "名称\t"})
    EXPECT_TRUE(ImportProfileStore::NameRefusal(u(bad))) << bad;
  for (const char* good : {"人事系统工资表", "HR 2026", "工资-代发"})
    EXPECT_FALSE(ImportProfileStore::NameRefusal(u(good))) << good;
}

TEST_F(TitledImportTest, ProfileSavedAndFoundForNextMonth) {
  ImportProfileStore store(path("profiles"));
  // December: the clerk's choice kept (the account from 工资卡号, not the 卡号 of a
  // second card).
  const HeadingRow december{3, {u("工号"), u("姓名"), u("卡号"), u("工资卡号"), u("实发工资")}};
  FieldInfos map;
  BuildColumnMap(table, kPayrollData, false, map);
  ColumnMapping chosen = ColumnMapping::ByTitle();
  chosen.Choose(u("账号"), u("工资卡号"));
  const MappedColumns mapped = MappedColumns::Resolve(chosen, kPayrollData, map, december);
  ImportProfile profile;
  profile.name = u("人事系统工资表");
  profile.kind = kPayrollData;
  profile.mapping = mapped.AsChoices(map, december, 0);
  QString error;
  ASSERT_TRUE(store.Save(profile, &error)) << error.toStdString();
  EXPECT_TRUE(QFile::exists(path("profiles/payroll/人事系统工资表.txt")));
  EXPECT_EQ(store.Names(kPayrollData), QStringList{profile.name});
  EXPECT_TRUE(store.Names(kBatchData).isEmpty());

  // January: columns moved, one more column; the profile is proposed and takes 工资卡号.
  const QString file = path("january.xlsx");
  WriteWorkbookWithOpenpyxl(
      file, OneSheet({QJsonArray{"2027年1月"},
                      QJsonArray{"实发工资", "部门", "卡号", "姓名", "工资卡号", "工号"},
                      QJsonArray{88.8, "财务", "9999", "张三", "6222777", "001"}}));
  const MappingProposal proposal =
      MappingProposal::For(file, kNoSeparator, kPayrollData, table, store);
  ASSERT_TRUE(proposal.heading);
  EXPECT_EQ(proposal.heading->row, 2);
  ASSERT_TRUE(proposal.profile);
  EXPECT_EQ(proposal.profile->name, profile.name);
  EXPECT_FALSE(proposal.FitsFixedOrder(2, 1));
  ExcelFormat& r = readExcel(file, proposal.profile->mapping);
  ASSERT_EQ(r.Status, kStatusOk) << r.FailMessage.toStdString();
  ASSERT_EQ(table.RecordCount(), 1);
  EXPECT_EQ(text(0, "xEacNbr"), u("6222777"));
  EXPECT_EQ(text(0, "xTrxAmt"), u("88.8"));

  // A file of another system is not proposed the profile.
  const HeadingRow other{1, {u("姓名"), u("账号"), u("金额")}};
  EXPECT_FALSE(store.Proposed(kPayrollData, other));

  ASSERT_TRUE(store.Remove(kPayrollData, profile.name, &error));
  EXPECT_FALSE(store.Remove(kPayrollData, profile.name, &error));
  EXPECT_TRUE(store.Names(kPayrollData).isEmpty());
}

TEST_F(TitledImportTest, TemplateFilesStayInTheFixedOrder) {
  ImportProfileStore store(path("profiles"));
  const QString file = path("template.xlsx");
  WriteWorkbookWithOpenpyxl(file, OneSheet({QJsonArray{"户名", "账号", "金额", "参考号"},
                                            QJsonArray{"张三", "6222", 1}}));
  EXPECT_TRUE(
      MappingProposal::For(file, kNoSeparator, kPayrollData, table, store).FitsFixedOrder(2, 1));
  const QString moved = path("moved.xlsx");
  WriteWorkbookWithOpenpyxl(
      moved, OneSheet({QJsonArray{"账号", "户名", "金额"}, QJsonArray{"6222", "张三", 1}}));
  EXPECT_FALSE(
      MappingProposal::For(moved, kNoSeparator, kPayrollData, table, store).FitsFixedOrder(2, 1));
}

}  // namespace
}  // namespace ordal
