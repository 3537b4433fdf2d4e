#include "datafiles/xml_format.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include "config/app_paths.h"
#include "config/settings.h"
#include "datafiles/standard_format.h"
#include "feedback/scripted_progress.h"
#include "records/layouts.h"
#include "records/record_table.h"
#include "text/gbk.h"

namespace ordal {
namespace {

QByteArray gbk(const char* utf8) { return ToGbk(QString::fromUtf8(utf8)); }

QString fixture(const char* name) {
  return QStringLiteral(ORDAL_TEST_DATA_DIR "/xml/") + QLatin1String(name);
}

Currency amount(const char* text) { return Currency::Parse(text); }

class XmlFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }

  // A file of GBK bytes written from UTF-8 source text.
  QString write(const QString& name, const char* utf8) { return writeBytes(name, gbk(utf8)); }
  QString writeBytes(const QString& name, const QByteArray& bytes) {
    QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }

  // Reads a payroll data file with the reader given, into a table defined here.
  void readPayroll(XmlFormat& opr, RecordTable& table, const QString& path) {
    DefineLaiPanTable(table);
    opr.FileName = path;
    opr.FileKind = kPayrollData;
    opr.PrimaryTable = &table;
    opr.Read();
  }

  QByteArray text(const RecordTable& t, int row, const char* field) {
    return t.TextAt(row, t.FieldIndex(field));
  }

  QTemporaryDir dir;
  ScriptedProgress progress;
};

TEST_F(XmlFileTest, PayrollDataRecordsHeaderAndChecks) {
  RecordTable table;
  DefineLaiPanTable(table);
  XmlFormat opr;
  opr.ProgressDlg = &progress;
  opr.FileName = fixture("payroll.agf");
  opr.FileKind = kPayrollData;
  opr.PrimaryTable = &table;
  opr.Read();
  ASSERT_EQ(opr.Status, kStatusOk) << opr.FailMessage.toStdString();
  EXPECT_EQ(progress.Title(), QStringLiteral("从XML文件读取"));
  EXPECT_EQ(progress.Caption(), opr.FileName);
  EXPECT_EQ(progress.Maximum(), 3);
  EXPECT_EQ(progress.Position(), 3);
  ASSERT_EQ(table.RecordCount(), 3);

  // GBK-only characters in a file that declares GB2312.
  EXPECT_EQ(text(table, 0, "xEacNam"), QByteArray("\xCD\xF5\xE9\x46"));  // 王镕
  EXPECT_EQ(text(table, 0, "xEacNam"), gbk("王镕"));
  EXPECT_EQ(text(table, 2, "xEacNam"), gbk("李喆"));
  EXPECT_EQ(text(table, 0, "xEacNbr"), "6225880112345678");
  EXPECT_EQ(text(table, 0, "xCprAct"), "A001");
  EXPECT_EQ(text(table, 0, "xTrxTxt"), gbk("工资"));
  EXPECT_TRUE(table.IsNullAt(0, table.FieldIndex("xEacBnk")));
  // Children in another order, a name with a full-width comma.
  EXPECT_EQ(text(table, 1, "xEacNam"), gbk("约翰.史密斯"));
  EXPECT_EQ(text(table, 1, "xEacBnk"), gbk("某某银行"));
  EXPECT_EQ(text(table, 1, "xEacCty"), gbk("深圳"));
  // Halves away from zero at the third decimal.
  EXPECT_EQ(table.CurrencyAt(0, table.FieldIndex("xTrxAmt")), amount("0.13"));
  EXPECT_EQ(table.CurrencyAt(1, table.FieldIndex("xTrxAmt")), amount("-0.13"));
  EXPECT_EQ(table.CurrencyAt(2, table.FieldIndex("xTrxAmt")), amount("12.35"));
  EXPECT_EQ(opr.AmountTotal, amount("12.35"));
  EXPECT_EQ(opr.TransactedTotal, Currency());
  EXPECT_EQ(opr.OriginalTotal, Currency());

  EXPECT_TRUE(opr.NonDigitAccountSeen);
  EXPECT_EQ(opr.Notices, Notices{NonDigitAccountNotice()});

  const QList<QByteArray> expected = {"CnvNbr=0755000123",
                                      "CnvNam=" + gbk("代发工资协议"),
                                      "CcyNbr=10",
                                      "Year=2009",
                                      "Month=03",
                                      "PayRmk=" + gbk("三月工资"),
                                      "TtlAmt=12.346",
                                      "TtlCnt=3",
                                      "TimeStamp=20090315143000123"};
  EXPECT_EQ(opr.HeaderValues().Lines(), expected);
}

TEST_F(XmlFileTest, WithholdingDataHasItsOwnRoot) {
  const QString path = write("w.agk",
                             "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n"
                             "<DaiKouLaiPanData version=\"1.0\"><ItemLaipan no=\"1\">"
                             "<XEACNBR>1234  </XEACNBR><XEACNAM>张三</XEACNAM>"
                             "<XTRXAMT>5</XTRXAMT></ItemLaipan></DaiKouLaiPanData>");
  RecordTable table;
  DefineLaiPanTable(table);
  XmlFormat opr;
  opr.ProgressDlg = &progress;
  opr.FileName = path;
  opr.FileKind = kWithholdingData;
  opr.PrimaryTable = &table;
  opr.Read();
  ASSERT_EQ(opr.Status, kStatusOk) << opr.FailMessage.toStdString();
  ASSERT_EQ(table.RecordCount(), 1);
  EXPECT_FALSE(opr.NonDigitAccountSeen);  // trailing blanks are not a fault
  // Missing header elements read as empty values.
  EXPECT_EQ(opr.HeaderValues().Value("CnvNbr"), "");
  EXPECT_EQ(opr.HeaderValues().Value("TtlAmt"), "");
  EXPECT_EQ(opr.HeaderValues().Count(), 9);

  // The payroll root is not a withholding file.
  XmlFormat other;
  other.ProgressDlg = &progress;
  other.FileName = fixture("payroll.agf");
  other.FileKind = kWithholdingData;
  other.PrimaryTable = &table;
  other.Read();
  EXPECT_EQ(other.Status, kStatusFailed);
  EXPECT_EQ(other.FailMessage, QStringLiteral("该文件不是合法文件，或文件损坏"));
  EXPECT_EQ(table.RecordCount(), 1);
}

TEST_F(XmlFileTest, PayrollReturnBothTablesAndTotals) {
  RecordTable succeeded, failed;
  DefineHuiPanTable(succeeded, true);
  DefineHuiPanTable(failed, false);
  XmlFormat opr;
  opr.ProgressDlg = &progress;
  opr.FileName = fixture("return.agh");
  opr.FileKind = kPayrollReturn;
  opr.PrimaryTable = &succeeded;
  opr.SecondaryTable = &failed;
  opr.Read();
  ASSERT_EQ(opr.Status, kStatusOk) << opr.FailMessage.toStdString();
  EXPECT_EQ(progress.Maximum(), 5);
  ASSERT_EQ(succeeded.RecordCount(), 2);
  ASSERT_EQ(failed.RecordCount(), 3);

  // Optional elements absent: empty.
  for (const char* f : {"zTrxTxt", "zEacBnk", "zEacCty"}) EXPECT_EQ(text(succeeded, 0, f), "") << f;
  EXPECT_EQ(text(succeeded, 1, "zEacBnk"), gbk("某某银行"));
  // Return names are not normalised, accounts not checked.
  EXPECT_EQ(text(succeeded, 1, "zEacNam"), gbk("张三，李四"));
  EXPECT_EQ(succeeded.CurrencyAt(0, succeeded.FieldIndex("zTrxAmt")), amount("100.5"));

  // A failed item without ZCPRAMT has 0.
  const int cpr = failed.FieldIndex("zCprAmt");
  EXPECT_FALSE(failed.IsNullAt(0, cpr));
  EXPECT_EQ(failed.CurrencyAt(0, cpr), Currency());
  EXPECT_EQ(failed.CurrencyAt(1, cpr), amount("50.01"));
  EXPECT_EQ(text(failed, 1, "zErrTxt"), gbk("余额不足"));

  EXPECT_EQ(opr.AmountTotal, amount("120.5"));
  EXPECT_EQ(opr.TransactedTotal, amount("37.5"));
  EXPECT_EQ(opr.OriginalTotal, amount("50.01"));
  const QList<QByteArray> expected = {"CnvNbr=0755000123", "CcyNbr=10", "Date=200903",
                                      "PayRmk=" + gbk("三月工资")};
  EXPECT_EQ(opr.HeaderValues().Lines(), expected);
}

TEST_F(XmlFileTest, PayrollReturnWithoutSecondaryTableSkipsFailedItems) {
  RecordTable succeeded;
  DefineHuiPanTable(succeeded, true);
  XmlFormat opr;
  opr.ProgressDlg = &progress;
  opr.FileName = fixture("return.agh");
  opr.FileKind = kPayrollReturn;
  opr.PrimaryTable = &succeeded;
  opr.Read();
  ASSERT_EQ(opr.Status, kStatusOk);
  EXPECT_EQ(progress.Maximum(), 2);
  EXPECT_EQ(succeeded.RecordCount(), 2);
}

TEST_F(XmlFileTest, BatchDataSetsOnlyItsSevenFields) {
  RecordTable table;
  DefineBatchLaiPanTable(table);
  XmlFormat opr;
  opr.ProgressDlg = &progress;
  opr.FileName = fixture("batch.btk");
  opr.FileKind = kBatchData;
  opr.PrimaryTable = &table;
  opr.Read();
  ASSERT_EQ(opr.Status, kStatusOk) << opr.FailMessage.toStdString();
  ASSERT_EQ(table.RecordCount(), 2);
  const QList<QByteArray> seven = {"XCNRCOD", "XCTFTYP", "XCTFIDC", "XCLTNAM",
                                   "XCLTGND", "XCLTEML", "XTRXAMT"};
  for (int f = 0; f < table.FieldCount(); ++f) {
    const QByteArray name = table.Field(f).name;
    if (seven.contains(name))
      EXPECT_FALSE(table.IsNullAt(0, f)) << name.constData();
    else
      EXPECT_TRUE(table.IsNullAt(0, f)) << name.constData();
  }
  // The older format's names take the full stop, not the batch kind's middle dot.
  EXPECT_EQ(text(table, 0, "XCLTNAM"), gbk("约翰.史密斯"));
  EXPECT_EQ(text(table, 1, "XCLTNAM"), gbk("周镕"));
  EXPECT_EQ(text(table, 1, "XCTFIDC"), "44030119900202222X");
  EXPECT_EQ(opr.AmountTotal, amount("12.48"));  // 0.13 + 12.35
  EXPECT_FALSE(opr.NonDigitAccountSeen);
  EXPECT_TRUE(opr.HeaderValues().IsEmpty());
}

TEST_F(XmlFileTest, BatchReturnRecordsAndOpeningDate) {
  RecordTable succeeded, failed;
  DefineBatchHuiPanTable(succeeded, true);
  DefineBatchHuiPanTable(failed, false);
  XmlFormat opr;
  opr.ProgressDlg = &progress;
  opr.FileName = fixture("batch_return.bth");
  opr.FileKind = kBatchReturn;
  opr.PrimaryTable = &succeeded;
  opr.SecondaryTable = &failed;
  opr.Read();
  ASSERT_EQ(opr.Status, kStatusOk) << opr.FailMessage.toStdString();
  ASSERT_EQ(succeeded.RecordCount(), 1);
  ASSERT_EQ(failed.RecordCount(), 1);
  EXPECT_EQ(text(succeeded, 0, "zCltNam"), gbk("周镕"));
  EXPECT_EQ(text(succeeded, 0, "zEacNbr"), "6225880100000011");
  EXPECT_EQ(text(succeeded, 0, "zPsbNbr"), "P0011");
  EXPECT_EQ(text(failed, 0, "zCltNam"), gbk("约翰.史密斯"));
  EXPECT_EQ(text(failed, 0, "zErrTxt"), gbk("证件号码有误"));
  const QList<QByteArray> expected = {"CnvNbr=0755000123", "BthNbr=B0001",
                                      "OpnBrn=" + gbk("深圳分行"), "OpnDat=39887"};
  EXPECT_EQ(opr.HeaderValues().Lines(), expected);
  EXPECT_EQ(opr.AmountTotal, Currency());
}

TEST_F(XmlFileTest, ImportPayrollReturnParts) {
  struct Case {
    int32_t part;
    std::vector<const char*> amounts;
    const char* total;
  };
  // Failed items: 0 without ZCPRAMT takes ZTRXAMT 0; ZCPRAMT 50.006 -> 50.01 less the 30
  // paid of it; ZCPRAMT 0 takes ZTRXAMT 7.5.
  const Case cases[] = {{0, {"100.5", "20"}, "120.5"},
                        {1, {"0", "20.01", "7.5"}, "27.51"},
                        {2, {"100.5", "20", "0", "20.01", "7.5"}, "148.01"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.part);
    RecordTable table;
    DefineLaiPanTable(table);
    table.Append();
    table.SetAsText(table.FieldIndex("xEacNam"), "keep");
    table.Post();
    XmlFormat opr;
    opr.ProgressDlg = &progress;
    opr.FileName = fixture("return.agh");
    opr.FileKind = kPayrollReturn;
    opr.PrimaryTable = &table;
    opr.ReturnAsData = true;
    opr.ReturnPart = c.part;
    EXPECT_TRUE(opr.HasNameField());
    EXPECT_TRUE(opr.ChecksAccounts());
    opr.Read();
    ASSERT_EQ(opr.Status, kStatusOk) << opr.FailMessage.toStdString();
    ASSERT_EQ(table.RecordCount(), int(c.amounts.size()) + 1);
    EXPECT_EQ(text(table, 0, "xEacNam"), "keep");  // appended, not replaced
    for (size_t i = 0; i < c.amounts.size(); ++i)
      EXPECT_EQ(table.CurrencyAt(int(i) + 1, table.FieldIndex("xTrxAmt")), amount(c.amounts[i]))
          << i;
    EXPECT_EQ(opr.AmountTotal, amount(c.total));
    EXPECT_TRUE(opr.HeaderValues().IsEmpty());
    EXPECT_FALSE(opr.NonDigitAccountSeen);
    if (c.part == 0) {
      EXPECT_EQ(text(table, 2, "xEacNam"), gbk("张三.李四"));  // normalised on import
      EXPECT_EQ(text(table, 2, "xTrxTxt"), gbk("工资"));
      EXPECT_EQ(text(table, 2, "xEacCty"), gbk("深圳"));
      EXPECT_EQ(text(table, 1, "xCprAct"), "A001");
    }
  }
}

TEST_F(XmlFileTest, ImportBatchReturnTakesSucceededAccountsOnly) {
  for (int32_t part : {0, 1, 2}) {
    RecordTable table;
    DefineLaiPanTable(table);
    XmlFormat opr;
    opr.ProgressDlg = &progress;
    opr.FileName = fixture("batch_return.bth");
    opr.FileKind = kBatchReturn;
    opr.PrimaryTable = &table;
    opr.ReturnAsData = true;
    opr.ReturnPart = part;
    opr.Read();
    ASSERT_EQ(opr.Status, kStatusOk) << opr.FailMessage.toStdString();
    ASSERT_EQ(table.RecordCount(), 1) << part;
    EXPECT_EQ(text(table, 0, "xEacNbr"), "6225880100000011");
    EXPECT_EQ(text(table, 0, "xEacNam"), gbk("周镕"));
    EXPECT_TRUE(table.IsNullAt(0, table.FieldIndex("xTrxAmt")));
    EXPECT_EQ(opr.AmountTotal, Currency());
  }
}

TEST_F(XmlFileTest, ImportChecksAccounts) {
  const QString path = write("r.agh",
                             "<?xml version=\"1.0\" encoding=\"GB2312\"?><DFDKHuiPanData>"
                             "<SuccessItems><SuccessItem><ZEACNBR>12-34</ZEACNBR>"
                             "<ZTRXAMT>1</ZTRXAMT></SuccessItem></SuccessItems></DFDKHuiPanData>");
  RecordTable table;
  DefineLaiPanTable(table);
  XmlFormat opr;
  opr.ProgressDlg = &progress;
  opr.FileName = path;
  opr.FileKind = kPayrollReturn;
  opr.PrimaryTable = &table;
  opr.ReturnAsData = true;
  opr.Read();
  ASSERT_EQ(opr.Status, kStatusOk);
  EXPECT_TRUE(opr.NonDigitAccountSeen);
  EXPECT_EQ(opr.Notices, Notices{NonDigitAccountNotice()});
}

TEST_F(XmlFileTest, CapitalDeclarationThroughTheStandardReader) {
  QTemporaryDir config;
  ASSERT_TRUE(config.isValid());
  AppPaths::SetConfigDirOverride(config.path());
  Settings::Reset();
  ASSERT_TRUE(QFile::copy(QStringLiteral(ORDAL_SOURCE_DIR "/data/ordal.ini"),
                          config.filePath(QStringLiteral("ordal.ini"))));
  QFile in(fixture("batch_return.bth"));
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  QByteArray bytes = in.readAll();
  ASSERT_TRUE(bytes.startsWith("<?xml"));
  bytes.replace(0, 5, "<?XML");
  const QString path = writeBytes(QStringLiteral("capital.bth"), bytes);

  RecordTable succeeded, failed;
  DefineBatchHuiPanTable(succeeded, true);
  DefineBatchHuiPanTable(failed, false);
  StandardFormat opr;
  opr.ProgressDlg = &progress;
  opr.FileName = path;
  opr.FileKind = kBatchReturn;
  opr.PrimaryTable = &succeeded;
  opr.SecondaryTable = &failed;
  opr.Read();
  EXPECT_EQ(opr.Status, kStatusOk) << opr.FailMessage.toStdString();
  EXPECT_EQ(succeeded.RecordCount(), 1);
  EXPECT_EQ(failed.RecordCount(), 1);
  EXPECT_EQ(opr.HeaderValues().Value("OpnDat"), "39887");
  EXPECT_EQ(opr.FileVersion, 0);
  EXPECT_TRUE(opr.AgreementNo.isEmpty());

  // A broken XML file fails the standard read with the XML reader's text.
  const QString broken = writeBytes(QStringLiteral("broken.bth"), "<?xml version=\"1.0\"?><B");
  StandardFormat bad;
  bad.ProgressDlg = &progress;
  bad.FileName = broken;
  bad.FileKind = kBatchReturn;
  bad.PrimaryTable = &succeeded;
  bad.SecondaryTable = &failed;
  bad.Read();
  EXPECT_EQ(bad.Status, kStatusFailed);
  EXPECT_FALSE(bad.FailMessage.isEmpty());
  EXPECT_EQ(succeeded.RecordCount(), 1);
  AppPaths::SetConfigDirOverride(QString());
  Settings::Reset();
}

// An indented document: the white space around a value is not part of it.
TEST_F(XmlFileTest, IndentationAroundValuesIsNotKept) {
  const QString path = write(QStringLiteral("indented.agf"),
                             "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n"
                             "<DaiFaLaiPanData version=\"1\">\n"
                             "  <XPAYRMK>\n    三月 工资\n  </XPAYRMK>\n"
                             "  <ItemLaipan>\n"
                             "    <XEACNAM>\r\n\t张三\r\n    </XEACNAM>\n"
                             "    <XEACNBR> 6225 </XEACNBR>\n"
                             "    <XTRXAMT>\n 1.5 \n</XTRXAMT>\n"
                             "  </ItemLaipan>\n"
                             "</DaiFaLaiPanData>\n");
  RecordTable table;
  DefineLaiPanTable(table);
  XmlFormat opr;
  opr.ProgressDlg = &progress;
  opr.FileName = path;
  opr.FileKind = kPayrollData;
  opr.PrimaryTable = &table;
  opr.Read();
  ASSERT_EQ(opr.Status, kStatusOk) << opr.FailMessage.toStdString();
  EXPECT_EQ(text(table, 0, "xEacNam"), gbk("张三"));
  EXPECT_EQ(text(table, 0, "xEacNbr"), "6225");
  EXPECT_EQ(text(table, 0, "xTrxAmt"), "1.5");
  EXPECT_FALSE(opr.NonDigitAccountSeen);
  EXPECT_EQ(opr.HeaderValues().Value("PayRmk"), gbk("三月 工资"));
}

// A file that declares UTF-8 is read as UTF-8; any other declaration, or none, as GBK.
TEST_F(XmlFileTest, DeclaredEncodingDecides) {
  const char* body =
      "<DaiFaLaiPanData><ItemLaipan><XEACNAM>张三</XEACNAM></ItemLaipan></DaiFaLaiPanData>";
  struct Case {
    const char* declaration;
    bool utf8;
  } cases[] = {
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", true},
      {"<?xml version='1.0' encoding='utf-8' standalone='yes'?>", true},
      {"<?xml version=\"1.0\" encoding=\"GB2312\"?>", false},
      {"<?xml version=\"1.0\"?>", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.declaration);
    const QByteArray head(c.declaration);
    const QString path =
        writeBytes(QStringLiteral("enc.agf"), head + (c.utf8 ? QByteArray(body) : gbk(body)));
    RecordTable table;
    DefineLaiPanTable(table);
    XmlFormat opr;
    opr.ProgressDlg = &progress;
    opr.FileName = path;
    opr.FileKind = kPayrollData;
    opr.PrimaryTable = &table;
    opr.Read();
    ASSERT_EQ(opr.Status, kStatusOk) << opr.FailMessage.toStdString();
    EXPECT_EQ(text(table, 0, "xEacNam"), gbk("张三"));
  }
}

// An amount is rounded to two decimals once, from the decimal as written: never to four
// decimals first (2.34499999 would become 2.3450 and then 2.35).
TEST_F(XmlFileTest, AmountsRoundOnceFromTheDecimalAsWritten) {
  const char* amounts[][2] = {{"2.34499999", "2.34"},   {"1.00495", "1"}, {"0.125", "0.13"},
                              {"-2.34499999", "-2.34"}, {"7.00005", "7"}, {"12.5", "12.5"}};
  QByteArray xml = "<?xml version=\"1.0\"?><DaiFaLaiPanData>";
  for (const auto& a : amounts)
    xml += QByteArray("<ItemLaipan><XEACNAM>a</XEACNAM><XEACNBR>1</XEACNBR><XTRXAMT>") + a[0] +
           "</XTRXAMT></ItemLaipan>";
  xml += "</DaiFaLaiPanData>";
  RecordTable table;
  XmlFormat opr;
  opr.ProgressDlg = &progress;
  readPayroll(opr, table, writeBytes(QStringLiteral("amounts.agf"), xml));
  ASSERT_EQ(opr.Status, kStatusOk) << opr.FailMessage.toStdString();
  ASSERT_EQ(table.RecordCount(), int(std::size(amounts)));
  Currency total;
  for (int row = 0; row < table.RecordCount(); ++row) {
    EXPECT_EQ(table.CurrencyAt(row, table.FieldIndex("xTrxAmt")).ToText(),
              QByteArray(amounts[row][1]))
        << amounts[row][0];
    total += amount(amounts[row][1]);
  }
  EXPECT_EQ(opr.AmountTotal, total);
}

TEST_F(XmlFileTest, Failures) {
  struct Case {
    const char* name;
    int kind;
    const char* content;  // nullptr: no file
    QString message;      // empty: any non-empty text
  };
  const QString notLegal = QStringLiteral("该文件不是合法文件，或文件损坏");
  const Case cases[] = {
      {"missing.agf", 0, nullptr, {}},
      {"kind.agf", 7, "<?xml version=\"1.0\"?><DaiFaLaiPanData/>", QStringLiteral("文件类型未知.")},
      {"root.agf", 0, "<?xml version=\"1.0\"?><DaiKouLaiPanData/>", notLegal},
      {"empty.agf", 0, "", {}},
      {"malformed.agf",
       0,
       "<?xml version=\"1.0\"?><DaiFaLaiPanData><ItemLaipan><XEACNAM>a</XEACNAM>"
       "</DaiFaLaiPanData>",
       {}},
      {"amount.agf", 0,
       "<?xml version=\"1.0\"?><DaiFaLaiPanData><ItemLaipan><XTRXAMT>1,5</XTRXAMT>"
       "</ItemLaipan></DaiFaLaiPanData>",
       QStringLiteral("“1,5”不是有效的金额.")},
      {"total.agf", 0,
       "<?xml version=\"1.0\"?><DaiFaLaiPanData><XTTLCNT>3x</XTTLCNT></DaiFaLaiPanData>",
       QStringLiteral("“3x”不是有效的整数.")},
      {"sum.agf", 0,
       "<?xml version=\"1.0\"?><DaiFaLaiPanData><ItemLaipan><XTRXAMT>922337203685477"
       "</XTRXAMT></ItemLaipan><ItemLaipan><XTRXAMT>922337203685477</XTRXAMT></ItemLaipan>"
       "</DaiFaLaiPanData>",
       QStringLiteral("金额合计超出范围.")},
      {"date.bth", 4,
       "<?xml version=\"1.0\"?><BatchHuiPanData><ZOPNDAT>2009-02-30</ZOPNDAT>"
       "</BatchHuiPanData>",
       QStringLiteral("“2009-02-30”不是有效的日期.")},
      {"nongbk.agf", 0,
       "<?xml version=\"1.0\"?><DaiFaLaiPanData><ItemLaipan><XEACNAM>a</XEACNAM></ItemLaipan>"
       "<ItemLaipan><XEACNAM>&#x1F600;</XEACNAM></ItemLaipan></DaiFaLaiPanData>",
       QStringLiteral("第2条记录 XEACNAM: 文本中有GBK不能表示的字符: ") + QChar(0xD83D) +
           QChar(0xDE00)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path =
        c.content ? write(QLatin1String(c.name), c.content) : dir.filePath(QLatin1String(c.name));
    RecordTable table;
    DefineLaiPanTable(table);
    if (c.kind == 4) DefineBatchHuiPanTable(table, true);
    table.Append();
    table.SetAsText(0, "before");
    table.Post();
    XmlFormat opr;
    opr.ProgressDlg = &progress;
    opr.FileName = path;
    opr.FileKind = uint8_t(c.kind);
    opr.PrimaryTable = &table;
    opr.HeaderValues().AddLine("Old=1");
    opr.Read();
    EXPECT_EQ(opr.Status, kStatusFailed);
    if (!c.content)
      EXPECT_EQ(opr.FailMessage, QStringLiteral("文件 \"%1\" 不存在.").arg(path));
    else if (!c.message.isEmpty())
      EXPECT_EQ(opr.FailMessage, c.message);
    else
      EXPECT_FALSE(opr.FailMessage.isEmpty());
    EXPECT_EQ(progress.Status(), opr.FailMessage);
    // The table as before, the header not taken.
    ASSERT_EQ(table.RecordCount(), 1);
    EXPECT_EQ(table.TextAt(0, 0), "before");
    EXPECT_EQ(opr.HeaderValues().Lines(), QList<QByteArray>{"Old=1"});
  }
}

TEST_F(XmlFileTest, OpenReplacesEarlierRecordsOnlyOnSuccess) {
  RecordTable table;
  DefineLaiPanTable(table);
  for (const char* name : {"old1", "old2"}) {
    table.Append();
    table.SetAsText(0, name);
    table.Post();
  }
  XmlFormat opr;
  opr.ProgressDlg = &progress;
  opr.FileName = fixture("payroll.agf");
  opr.FileKind = kPayrollData;
  opr.PrimaryTable = &table;
  opr.Read();
  ASSERT_EQ(opr.Status, kStatusOk);
  ASSERT_EQ(table.RecordCount(), 3);
  EXPECT_EQ(text(table, 0, "xEacNam"), gbk("王镕"));

  // A failure after some records keeps every earlier record.
  const QString path = write("late.agf",
                             "<?xml version=\"1.0\"?><DaiFaLaiPanData>"
                             "<ItemLaipan><XEACNAM>a</XEACNAM></ItemLaipan>"
                             "<ItemLaipan><XTRXAMT>abc</XTRXAMT></ItemLaipan>"
                             "</DaiFaLaiPanData>");
  XmlFormat late;
  late.ProgressDlg = &progress;
  late.FileName = path;
  late.FileKind = kPayrollData;
  late.PrimaryTable = &table;
  late.Read();
  EXPECT_EQ(late.Status, kStatusFailed);
  ASSERT_EQ(table.RecordCount(), 3);
  EXPECT_EQ(text(table, 0, "xEacNam"), gbk("王镕"));
  EXPECT_EQ(text(table, 2, "xEacNam"), gbk("李喆"));
}

TEST_F(XmlFileTest, CancelBetweenRecords) {
  RecordTable succeeded, failed;
  DefineHuiPanTable(succeeded, true);
  DefineHuiPanTable(failed, false);
  succeeded.Append();
  succeeded.SetAsText(0, "before");
  succeeded.Post();
  progress.CancelAfterMessages(3);
  XmlFormat opr;
  opr.ProgressDlg = &progress;
  opr.FileName = fixture("return.agh");
  opr.FileKind = kPayrollReturn;
  opr.PrimaryTable = &succeeded;
  opr.SecondaryTable = &failed;
  opr.Read();
  EXPECT_EQ(opr.Status, kStatusCancelled);
  EXPECT_EQ(progress.Position(), 3);
  EXPECT_TRUE(opr.FailMessage.isEmpty());
  ASSERT_EQ(succeeded.RecordCount(), 1);
  EXPECT_EQ(succeeded.TextAt(0, 0), "before");
  EXPECT_EQ(failed.RecordCount(), 0);
  EXPECT_FALSE(opr.HasHeaderValues());
}

TEST_F(XmlFileTest, OnlyTheFirstContainerAndValueCount) {
  const QString path = write("dup.bth",
                             "<?xml version=\"1.0\" encoding=\"GB2312\"?><BatchHuiPanData>"
                             "<ZBTHNBR>first</ZBTHNBR><ZBTHNBR>second</ZBTHNBR>"
                             "<KHSuccessItems><KHSuccessItem><ZCLTNAM>甲</ZCLTNAM>"
                             "<ZCLTNAM>乙</ZCLTNAM><Other><ZCTFIDC>deep</ZCTFIDC></Other>"
                             "</KHSuccessItem></KHSuccessItems>"
                             "<KHSuccessItems><KHSuccessItem><ZCLTNAM>丙</ZCLTNAM>"
                             "</KHSuccessItem></KHSuccessItems>"
                             "<!-- note --><KHFailedItems/></BatchHuiPanData>");
  RecordTable succeeded, failed;
  DefineBatchHuiPanTable(succeeded, true);
  DefineBatchHuiPanTable(failed, false);
  XmlFormat opr;
  opr.ProgressDlg = &progress;
  opr.FileName = path;
  opr.FileKind = kBatchReturn;
  opr.PrimaryTable = &succeeded;
  opr.SecondaryTable = &failed;
  opr.Read();
  ASSERT_EQ(opr.Status, kStatusOk) << opr.FailMessage.toStdString();
  ASSERT_EQ(succeeded.RecordCount(), 1);
  EXPECT_EQ(text(succeeded, 0, "zCltNam"), gbk("甲"));
  EXPECT_EQ(text(succeeded, 0, "zCtfIdc"), "");
  EXPECT_EQ(opr.HeaderValues().Value("BthNbr"), "first");
  EXPECT_EQ(opr.HeaderValues().Value("OpnDat"), "");
}

// --- documents no data file is like ---------------------------------------------------------

QByteArray repeated(int count, const std::function<QByteArray(int)>& part) {
  QByteArray out;
  for (int i = 0; i < count; ++i) out += part(i);
  return out;
}

QByteArray payrollDocument(const QByteArray& inside) {
  return "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<DaiFaLaiPanData>" + inside +
         "</DaiFaLaiPanData>";
}

const QByteArray kRecord = "<ItemLaipan><XEACNAM>a</XEACNAM><XTRXAMT>1</XTRXAMT></ItemLaipan>";

// Each refused with its message before it can take the program's memory or time; the same
// just inside the limit still reads.
TEST_F(XmlFileTest, HostileDocumentsMeetTheirLimits) {
  const QString notLegal = QStringLiteral("该文件不是合法文件，或文件损坏");
  auto children = [](int n) {
    return repeated(n, [](int i) {
      return "<C" + QByteArray::number(i) + ">v</C" + QByteArray::number(i) + ">";
    });
  };
  auto nested = [](int levels) {
    return QByteArray("<d>").repeated(levels - 1) + QByteArray("</d>").repeated(levels - 1);
  };
  auto attributes = [](int n) {
    return "<DaiFaLaiPanData " +
           repeated(n, [](int i) { return "a" + QByteArray::number(i) + "=\"x='>'\" "; }) + ">";
  };
  const QByteArray declaration = "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n";
  struct Case {
    const char* what;
    QByteArray content;
    QString message;  // empty: reads, with one record
    int64_t elements = XmlLimits().elements;
  };
  const QList<Case> cases = {
      {"entities within entities",
       declaration + "<!DOCTYPE DaiFaLaiPanData [<!ENTITY a \"" + QByteArray(4000, 'x') +
           "\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\">]>"
           "<DaiFaLaiPanData><ItemLaipan><XTRXTXT>" +
           QByteArray("&c;").repeated(1000) + "</XTRXTXT></ItemLaipan></DaiFaLaiPanData>",
       notLegal},
      {"a document type without entities",
       declaration + "<!DOCTYPE DaiFaLaiPanData><DaiFaLaiPanData>" + kRecord + "</DaiFaLaiPanData>",
       notLegal},
      {"a document type after a long comment",
       declaration + "<!--" + QByteArray(70000, '-').replace("--", "- ") + "-->" +
           "<!DOCTYPE DaiFaLaiPanData><DaiFaLaiPanData/>",
       notLegal},
      {"1,001 distinct children of the root", payrollDocument(kRecord + children(1001)),
       QStringLiteral("XML文件第2行: 一个元素的子元素超过1000个, 不是本系统的数据文件.")},
      {"1,000 distinct children of the root", payrollDocument(kRecord + children(1000)), {}},
      {"1,001 children of a record",
       payrollDocument("<ItemLaipan>" + children(1001) + "</ItemLaipan>"),
       QStringLiteral("XML文件第2行: 一个元素的子元素超过1000个, 不是本系统的数据文件.")},
      {"17 attributes", declaration + attributes(17) + kRecord + "</DaiFaLaiPanData>",
       QStringLiteral("XML文件第2行: 一个元素的属性超过16个, 不是本系统的数据文件.")},
      {"16 attributes, with = and > in their values",
       declaration + attributes(16) + kRecord + "</DaiFaLaiPanData>",
       {}},
      {"33 levels", payrollDocument(kRecord + nested(33)),
       QStringLiteral("XML文件第2行: 元素嵌套超过32层, 不是本系统的数据文件.")},
      {"32 levels", payrollDocument(kRecord + nested(32)), {}},
      {"a value of 65,537 characters",
       payrollDocument("<ItemLaipan><XTRXTXT>" + QByteArray(65537, 'v') +
                       "</XTRXTXT></ItemLaipan>"),
       QStringLiteral("XML文件第2行: 元素 <XTRXTXT> 的值超过65536个字符, 不是本系统的数据文件.")},
      {"a value of 65,536 characters",
       payrollDocument("<ItemLaipan><XTRXTXT>" + QByteArray(65536, 'v') +
                       "</XTRXTXT></ItemLaipan>"),
       {}},
      {"more elements than the limit", payrollDocument(kRecord.repeated(17)),
       QStringLiteral("XML文件的元素超过50个, 不是本系统的数据文件."), 50},
      {"as many elements as the limit", payrollDocument(kRecord.repeated(16) + "<x/>"), {}, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordTable table;
    XmlFormat opr;
    opr.ProgressDlg = &progress;
    opr.Limits.elements = c.elements;
    readPayroll(opr, table, writeBytes(QStringLiteral("hostile.agf"), c.content));
    if (c.message.isEmpty()) {
      ASSERT_EQ(opr.Status, kStatusOk) << opr.FailMessage.toStdString();
      EXPECT_EQ(table.RecordCount(), c.elements == 50 ? 16 : 1);
    } else {
      EXPECT_EQ(opr.Status, kStatusFailed);
      EXPECT_EQ(opr.FailMessage, c.message);
      EXPECT_EQ(table.RecordCount(), 0);
    }
  }
}

// A file larger than any data file is refused before it is read.
TEST_F(XmlFileTest, FileTooLargeIsRefusedUnread) {
  const QString path = writeBytes(QStringLiteral("large.agf"), payrollDocument(kRecord));
  QFile file(path);
  ASSERT_TRUE(file.resize(XmlLimits().fileBytes + 1));  // sparse: nothing is written
  RecordTable table;
  XmlFormat opr;
  opr.ProgressDlg = &progress;
  readPayroll(opr, table, path);
  EXPECT_EQ(opr.FailMessage, QStringLiteral("XML文件大于512 MB, 不是本系统的数据文件."));
}

// A value of any length is quoted by its first 60 characters.
TEST_F(XmlFileTest, ConversionMessagesQuoteALongValueCut) {
  const QByteArray digits(1000, '9');
  const QString cut = QString(60, u'9') + QChar(0x2026);
  QString smiles;
  for (int i = 0; i < 40; ++i) smiles += QStringLiteral("\U0001F600");
  struct Case {
    const char* name;
    int kind;
    QByteArray content;
    QString message;
  };
  const Case cases[] = {
      {"amount.agf", 0,
       payrollDocument("<ItemLaipan><XTRXAMT>" + digits + "x</XTRXAMT></ItemLaipan>"),
       QStringLiteral("“%1”不是有效的金额.").arg(cut)},
      {"total.agf", 0, payrollDocument("<XTTLAMT>" + digits + "x</XTTLAMT>"),
       QStringLiteral("“%1”不是有效的金额.").arg(cut)},
      {"count.agf", 0, payrollDocument("<XTTLCNT>" + digits + "</XTTLCNT>"),
       QStringLiteral("“%1”不是有效的整数.").arg(cut)},
      {"date.bth", 4,
       "<?xml version=\"1.0\"?><BatchHuiPanData><ZOPNDAT>" + digits +
           "</ZOPNDAT></BatchHuiPanData>",
       QStringLiteral("“%1”不是有效的日期.").arg(cut)},
      {"name.agf", 0,
       payrollDocument("<ItemLaipan><XEACNAM>" + smiles.toUtf8() + "</XEACNAM></ItemLaipan>")
           .replace("GB2312", "UTF-8"),
       QStringLiteral("第1条记录 XEACNAM: 文本中有GBK不能表示的字符: ") + smiles.left(60) +
           QChar(0x2026)},
      {"attribute.agf",
       0,
       "<?xml version=\"1.0\"?><DaiFaLaiPanData " + QByteArray(4000, 'a') + "=\"1\" " +
           QByteArray(4000, 'a') + "=\"2\"/>",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordTable table;
    if (c.kind == 4)
      DefineBatchHuiPanTable(table, true);
    else
      DefineLaiPanTable(table);
    XmlFormat opr;
    opr.ProgressDlg = &progress;
    opr.FileName = writeBytes(QLatin1String(c.name), c.content);
    opr.FileKind = uint8_t(c.kind);
    opr.PrimaryTable = &table;
    opr.Read();
    EXPECT_EQ(opr.Status, kStatusFailed);
    if (!c.message.isEmpty()) {
      EXPECT_EQ(opr.FailMessage, c.message);
    } else {  // the parser's own message, naming the attribute
      EXPECT_LT(opr.FailMessage.size(), 260) << opr.FailMessage.toStdString();
      EXPECT_TRUE(opr.FailMessage.contains(QChar(0x2026))) << opr.FailMessage.toStdString();
    }
  }
}

// The file is read in pieces: a character split between two pieces, or cut off by the end of
// the file, reads as it would from one piece.
TEST_F(XmlFileTest, CharactersAcrossPiecesAndAtTheEnd) {
  for (const bool utf8 : {false, true}) {
    SCOPED_TRACE(utf8);
    const QByteArray name = utf8 ? QStringLiteral("张三").toUtf8() : gbk("张三");
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"" +
                            QByteArray(utf8 ? "UTF-8" : "GB2312") + "\"?>\n<DaiFaLaiPanData><!--";
    const QByteArray open = "--><ItemLaipan><XEACNAM>";
    // Every place of the name around the first piece's end at 65,536 bytes.
    for (int shift = 0; shift < 4; ++shift) {
      const qsizetype padding = 65536 - head.size() - open.size() - shift;
      const QByteArray content = head + QByteArray(padding, ' ') + open + name +
                                 "</XEACNAM></ItemLaipan>" + kRecord + "</DaiFaLaiPanData>";
      RecordTable table;
      XmlFormat opr;
      opr.ProgressDlg = &progress;
      readPayroll(opr, table, writeBytes(QStringLiteral("pieces.agf"), content));
      ASSERT_EQ(opr.Status, kStatusOk) << shift << opr.FailMessage.toStdString();
      ASSERT_EQ(table.RecordCount(), 2);
      EXPECT_EQ(text(table, 0, "xEacNam"), gbk("张三")) << shift;
    }
    // A file that ends in the middle of a character is not a whole document.
    const QByteArray whole = payrollDocument(kRecord).replace("GB2312", utf8 ? "UTF-8" : "GBK");
    RecordTable table;
    XmlFormat opr;
    opr.ProgressDlg = &progress;
    readPayroll(opr, table, writeBytes(QStringLiteral("cut.agf"), whole + name.left(1)));
    EXPECT_EQ(opr.Status, kStatusFailed);
    EXPECT_EQ(table.RecordCount(), 0);
  }
}

TEST(DateSerialText, Forms) {
  struct Case {
    const char* text;
    const char* serial;  // nullptr: refused
  };
  const Case cases[] = {
      {"2009-03-15", "39887"},
      {"2009/3/15", "39887"},
      {"2009-3-5", "39877"},
      {"20090315", "39887"},
      {" 2009-03-15 ", "39887"},
      {"2009-03-15 14:30:00", "39887.6041666667"},
      {"2009-03-15T14:30:00", "39887.6041666667"},
      {"2009-03-15T12:00", "39887.5"},
      {"2009-03-15 00:00:00", "39887"},
      {"2009-03-15 06:00:00.500", "39887.250005787"},
      {"20090315 18:00", "39887.75"},
      {"1899-12-30", "0"},
      {"1900-01-01", "2"},
      {"2026-12-31", "46387"},
      {"1899-12-29 12:00", "-1.5"},
      {"2009-02-30", nullptr},
      {"2009-03-15 24:00", nullptr},
      {"2009-03/15", nullptr},
      {"15.03.2009", nullptr},
      {"2009031", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    const std::optional<QByteArray> serial = DateSerialText(QString::fromLatin1(c.text));
    if (c.serial) {
      ASSERT_TRUE(serial.has_value()) << c.text;
      EXPECT_EQ(*serial, QByteArray(c.serial)) << c.text;
    } else {
      EXPECT_FALSE(serial.has_value()) << c.text;
    }
  }
}

}  // namespace
}  // namespace ordal
