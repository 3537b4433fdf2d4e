/*
 * Compares the record tables that the Define functions build with layouts written out as text.
 * parseLayout turns each text into a list of expected fields and expectLayout compares that list
 * with the table position by position, so a changed order fails as well as a changed size or
 * title. Other tests cover the choice of layout by kind, the redefinition of a table in use, and
 * how the sizes and formats act on stored records. The header value names and the currency list
 * are pinned in their order too.
 */
#include "records/layouts.h"

#include <gtest/gtest.h>

#include <QStringList>

#include "records/file_kind.h"
#include "text/gbk.h"

namespace ordal {
namespace {

// The layouts as the product documents them: "name | type | title | width | format".
const char* const kLayoutA = R"(
xEacNam | text(62) | 户名 | 30 |
xEacNbr | text(35) | 账号 | 20 |
xTrxAmt | currency | 金额 | 15 | #,##0.00
xCprAct | text(20) | 参考号 | 10 |
xTrxTxt | text(40) | 交易摘要 | 15 |
xEacBnk | text(60) | 其他行账户开户行 | 15 |
xEacCty | text(60) | 其他行账户开户地 | 15 |
)";

// Compared with layout A, the names start with z, the name and amount columns differ in display
// width, and zTrxTxt holds 42 bytes instead of 40. Text can't be assumed to fit when it is carried
// from this layout to that one.
const char* const kLayoutB = R"(
zEacNam | text(62) | 户名 | 20 |
zEacNbr | text(35) | 账号 | 20 |
zTrxAmt | currency | 金额 | 20 | #,##0.00
zCprAct | text(20) | 参考号 | 15 |
zTrxTxt | text(42) | 交易摘要 | 15 |
zEacBnk | text(60) | 其他行账户开户行 | 15 |
zEacCty | text(60) | 其他行账户开户地 | 15 |
)";

// Layout B with two fields inserted, zCprAmt at index 3 and zErrTxt at index 5. The fields behind
// them move, so code that serves both layouts must look fields up by name.
const char* const kLayoutC = R"(
zEacNam | text(62) | 户名 | 20 |
zEacNbr | text(35) | 账号 | 20 |
zTrxAmt | currency | 成功金额 | 20 | #,##0.00
zCprAmt | currency | 原始金额 | 20 | #,##0.00
zCprAct | text(20) | 参考号 | 15 |
zErrTxt | text(192) | 错误信息 | 30 |
zTrxTxt | text(42) | 交易摘要 | 15 |
zEacBnk | text(60) | 其他行账户开户行 | 15 |
zEacCty | text(60) | 其他行账户开户地 | 15 |
)";

// The asterisks belong to the titles and are compared literally. The three dates are integers, not
// text.
const char* const kLayoutD = R"(
XCNRCOD | text(3) | 证件国别* | 10 |
XCTFTYP | text(3) | 证件类别* | 15 |
XCTFIDC | text(28) | 证件号码* | 22 |
XCLTNAM | text(198) | 客户姓名* | 15 |
XCLTGND | text(1) | 客户性别* | 5 |
XCLTEML | text(40) | 电子邮件地址 | 15 |
XTRXAMT | currency | 交易金额 | 10 | #,##0.00
XCLTMBL | text(20) | 手机号码* | 15 |
XVCTCOD | text(4) | 职业* | 10 |
XISUDAT | integer | 证件签发日期 | 10 |
XVALDAT | integer | 证件到期日期* | 10 |
XOTCFLG | text(1) | 是否为其他国家（地区）税收居民* | 20 |
XFTCCNR | text(3) | 税收居民国（地区） | 15 |
XFTCIDN | text(50) | 纳税人识别号 | 10 |
XBTHCNR | text(3) | 出生国家/地区 | 10 |
XBTHDAT | integer | 出生日期 | 10 |
XLSTNAM | text(30) | 英文/拼音-姓 | 10 |
XFSTNAM | text(30) | 英文/拼音-名 | 10 |
XADRCNR | text(3) | 地址：国家 | 10 |
XADRPVC | text(50) | 地址：省 | 10 |
XADRCTY | text(50) | 地址：城市 | 10 |
XADRDTL | text(200) | 地址：详细地址 | 20 |
XNIDRSN | text(1) | 未取得纳税人识别号的原因 | 10 |
)";

const char* const kLayoutE = R"(
zCltNam | text(198) | 客户姓名 | 30 |
zCtfIdc | text(28) | 证件号码 | 30 |
zEacNbr | text(20) | 账号 | 20 |
zPsbNbr | text(20) | 凭证号 | 20 |
)";

// Layout E with the failure reason added at the end, so the first four indexes agree in both.
// zErrTxt holds 190 here but 192 in layout C.
const char* const kLayoutF = R"(
zCltNam | text(198) | 客户姓名 | 30 |
zCtfIdc | text(28) | 证件号码 | 30 |
zEacNbr | text(20) | 账号 | 20 |
zPsbNbr | text(20) | 凭证号 | 20 |
zErrTxt | text(190) | 失败原因 | 30 |
)";

// One parsed layout row. size stays 0 for currency and integer fields, and expectLayout requires
// the same of the table.
struct Expected {
  QByteArray name;
  FieldType type;
  int size;
  QString title;
  int width;
  QString format;
};

std::vector<Expected> parseLayout(const char* text) {
  std::vector<Expected> out;
  // The raw strings begin with a line break; skipping empty parts drops the empty first line.
  for (const QString& line : QString::fromUtf8(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    const QStringList cells = line.split(QLatin1Char('|'));
    // A row has four bars and thus five cells, the last one empty if there is no format. EXPECT is
    // used because ASSERT can't be placed in a function that returns a value. A malformed row is
    // left out, and the field count then differs as well.
    EXPECT_EQ(cells.size(), 5) << line.toStdString();
    if (cells.size() != 5) continue;
    Expected e;
    e.name = cells[0].trimmed().toLatin1();
    const QString type = cells[1].trimmed();
    e.size = 0;
    if (type == QLatin1String("currency")) {
      e.type = FieldType::Currency;
    } else if (type == QLatin1String("integer")) {
      e.type = FieldType::Integer;
    } else {
      e.type = FieldType::Text;
      // Cuts the number out of the brackets: "text(62)" has 8 characters, so 2 are taken from
      // index 5, giving 62.
      e.size = type.mid(5, type.size() - 6).toInt();
    }
    e.title = cells[2].trimmed();
    e.width = cells[3].trimmed().toInt();
    e.format = cells[4].trimmed();
    out.push_back(e);
  }
  return out;
}

// Also requires the table to be open and empty, the state each Define function must leave behind.
// A failed ASSERT leaves this helper but not the calling test, which goes on with its next case.
void expectLayout(const RecordTable& table, const char* layout, const char* label) {
  const std::vector<Expected> expected = parseLayout(layout);
  // The counts must agree before the loop, which indexes the expected list by the table's field
  // number.
  ASSERT_EQ(table.FieldCount(), int(expected.size())) << label;
  EXPECT_TRUE(table.IsOpen()) << label;
  EXPECT_EQ(table.RecordCount(), 0) << label;
  for (int i = 0; i < table.FieldCount(); ++i) {
    const FieldDef& f = table.Field(i);
    const Expected& e = expected[size_t(i)];
    EXPECT_EQ(f.name, e.name) << label << " #" << i + 1;
    EXPECT_EQ(f.type, e.type) << label << " " << e.name.constData();
    EXPECT_EQ(f.size, e.size) << label << " " << e.name.constData();
    EXPECT_EQ(f.title, e.title) << label << " " << e.name.constData();
    EXPECT_EQ(f.displayWidth, e.width) << label << " " << e.name.constData();
    // A missing format is an empty string in the parsed row; Qt treats null and empty strings as
    // equal, so either one in the table passes.
    EXPECT_EQ(f.displayFormat, e.format) << label << " " << e.name.constData();
  }
}

// The boolean argument chooses between two forms of a table: true gives the shorter one, false the
// one with the error text.
TEST(Layouts, EveryLayoutHasItsDocumentedFields) {
  struct Case {
    const char* label;
    void (*define)(RecordTable&);
    const char* layout;
  } cases[] = {
      {"A", [](RecordTable& t) { DefineLaiPanTable(t); }, kLayoutA},
      {"B", [](RecordTable& t) { DefineHuiPanTable(t, true); }, kLayoutB},
      {"C", [](RecordTable& t) { DefineHuiPanTable(t, false); }, kLayoutC},
      {"D", [](RecordTable& t) { DefineBatchLaiPanTable(t); }, kLayoutD},
      {"E", [](RecordTable& t) { DefineBatchHuiPanTable(t, true); }, kLayoutE},
      {"F", [](RecordTable& t) { DefineBatchHuiPanTable(t, false); }, kLayoutF},
  };
  for (const Case& c : cases) {
    RecordTable table;
    c.define(table);
    expectLayout(table, c.layout, c.label);
  }
}

// Kinds 0 and 1 share a layout, and the flag matters for kinds 2 and 4. An unknown kind returns
// false and leaves the new table closed and without fields, so the result must be checked before
// the table is used.
TEST(Layouts, ChoosingByKind) {
  struct Case {
    int kind;
    bool first;
    const char* layout;
  } cases[] = {{0, true, kLayoutA}, {1, true, kLayoutA}, {2, true, kLayoutB}, {2, false, kLayoutC},
               {3, true, kLayoutD}, {4, true, kLayoutE}, {4, false, kLayoutF}};
  for (const Case& c : cases) {
    RecordTable table;
    ASSERT_TRUE(DefineTableForKind(table, c.kind, c.first)) << c.kind;
    expectLayout(table, c.layout, "by kind");
  }
  for (int kind : {-1, 5, 6, 7}) {
    RecordTable table;
    EXPECT_FALSE(DefineTableForKind(table, kind, true)) << kind;
    EXPECT_EQ(table.FieldCount(), 0);
    EXPECT_FALSE(table.IsOpen());
  }
}

// Records, index and fields of the old layout must all go. The index refers to field 0 of the old
// table, and keeping it would sort the new table by a field nobody chose. The lookups by name show
// that no old name survives, first after a change of layout and then after going from nine fields
// to seven.
TEST(Layouts, RedefiningATableWithRecordsLeavesItOpenEmptyWithExactlyTheNewFields) {
  RecordTable table;
  DefineBatchLaiPanTable(table);
  for (int i = 0; i < 3; ++i) {
    table.Append();
    table.SetAsText(0, "CHN");
    table.Post();
  }
  table.SetIndex({"MyIndex", {{0, false}}});
  DefineHuiPanTable(table, false);
  expectLayout(table, kLayoutC, "redefined");
  EXPECT_FALSE(table.CurrentIndex().has_value());
  EXPECT_EQ(table.FieldIndex("zCprAmt"), 3);
  EXPECT_EQ(table.FieldIndex("zErrTxt"), 5);
  EXPECT_EQ(table.FieldIndex("XCNRCOD"), -1);
  DefineHuiPanTable(table, true);
  EXPECT_EQ(table.FieldCount(), 7);
  EXPECT_EQ(table.FieldIndex("zCprAmt"), -1);
  EXPECT_EQ(table.FieldIndex("zErrTxt"), -1);
}

// Text sizes count GBK bytes, not characters: 31 characters of two bytes fill the 62 bytes
// exactly. The added 32nd character makes 64 bytes, and the stored text must be cut back to the
// first 31.
TEST(Layouts, AThirtyOneCharacterChineseNameFitsExactly) {
  RecordTable table;
  DefineLaiPanTable(table);
  const GbkString name = ToGbk(QString(31, QChar(0x5F20)));  // 张 x 31
  ASSERT_EQ(name.size(), 62);
  table.Append();
  table.SetAsText(table.FieldIndex("xEacNam"), name + ToGbk(QStringLiteral("三")));
  table.Post();
  EXPECT_EQ(table.TextAt(0, 0), name);
}

TEST(Layouts, AmountsShowWithThousandsSeparatorsInEveryCurrencyColumn) {
  // Kind 1 is left out because it shares the layout of kind 0, and kind 4 because neither of its
  // layouts has a currency field. Running both flag values also shows that kinds 0 and 3 accept
  // false.
  for (int kind : {0, 2, 3}) {
    for (bool first : {true, false}) {
      RecordTable table;
      ASSERT_TRUE(DefineTableForKind(table, kind, first));
      table.Append();
      for (int f = 0; f < table.FieldCount(); ++f)
        if (table.Field(f).type == FieldType::Currency) table.SetAsText(f, "1234567.5");
      table.Post();
      for (int f = 0; f < table.FieldCount(); ++f) {
        if (table.Field(f).type == FieldType::Currency) {
          EXPECT_EQ(table.DisplayTextAt(0, f), QStringLiteral("1,234,567.50"))
              << table.Field(f).name.constData();
        }
      }
    }
  }
}

// An integer field that was never set reads as 0 after posting, so code that reads XVALDAT must
// take 0 as "no date" and not as a day.
TEST(Layouts, ABatchRecordWithoutExpiryDateHoldsZero) {
  RecordTable table;
  DefineBatchLaiPanTable(table);
  table.Append();
  table.SetAsText(table.FieldIndex("XCLTNAM"), "x");
  table.Post();
  EXPECT_EQ(table.IntegerAt(0, table.FieldIndex("XVALDAT")), 0);
}

// List equality includes the order, so moving a name fails the test. Kinds 3 and 6 yield an empty
// list.
TEST(Layouts, HeaderValueNamesPerKind) {
  using L = QList<QByteArray>;
  EXPECT_EQ(HeaderValueNames(0), (L{"CnvNbr", "CnvNam", "CcyNbr", "Year", "Month", "PayRmk",
                                    "Special", "TtlAmt", "TtlCnt", "TimeStamp"}));
  EXPECT_EQ(HeaderValueNames(1), HeaderValueNames(0));
  EXPECT_EQ(HeaderValueNames(2), (L{"CnvNbr", "CcyNbr", "Date", "PayRmk"}));
  EXPECT_TRUE(HeaderValueNames(3).isEmpty());
  EXPECT_EQ(HeaderValueNames(4), (L{"CnvNbr", "BthNbr", "OpnDat", "OpnBrn"}));
  EXPECT_TRUE(HeaderValueNames(6).isEmpty());
}

// The order is not by code: 54 stands before 35. A position in this list must therefore not be
// derived from the code.
TEST(Layouts, CurrencyItemsInTheirFixedOrder) {
  const QStringList expected = {QStringLiteral("10 : 人民币"),     QStringLiteral("21 : 港币"),
                                QStringLiteral("29 : 澳大利亚元"), QStringLiteral("32 : 美元"),
                                QStringLiteral("39 : 加拿大元"),   QStringLiteral("54 : 德国马克"),
                                QStringLiteral("35 : 欧元"),       QStringLiteral("43 : 英镑"),
                                QStringLiteral("65 : 日元"),       QStringLiteral("69 : 新加坡元"),
                                QStringLiteral("87 : 瑞士法郎")};
  EXPECT_EQ(CurrencyItems(), expected);
}

}  // namespace
}  // namespace ordal
