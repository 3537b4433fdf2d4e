/*
 * Pastes in-memory rows into a record table through PasteFormat and checks where values land,
 * which rows are left out and what the report says. The fixture's paste() builds a new operator
 * for each call and keeps it in op, so checks of status and report refer to the last paste. The
 * copy test also runs the other way, through CopyRows and both clipboard encodings.
 */
#include "porting/paste_format.h"

#include <gtest/gtest.h>

#include <memory>

#include "excel_fixture.h"
#include "feedback/import_problem.h"
#include "records/file_kind.h"
#include "records/layouts.h"
#include "records/record_table.h"
#include "text/gbk.h"

namespace ordal {
namespace {

using Rows = ClipboardRows::Rows;

class PasteFormatTest : public excel_test::ExcelTest {
 protected:
  void SetUp() override {
    ExcelTest::SetUp();
    DefineLaiPanTable(table);
  }

  PasteFormat& paste(const Rows& rows, RecordTable& into) {
    // Replacing op destroys the operator of the paste before, and with it the report and a
    // reference returned earlier. The records stay, as they live in the caller's table.
    op = std::make_unique<PasteFormat>();
    op->FileKind = kPayrollData;
    op->PrimaryTable = &into;
    op->PrimaryFields() << "AccField=xEacNbr"
                        << "AmtField=xTrxAmt";
    op->Rows = rows;
    op->Read();
    return *op;
  }

  // The table holds GBK bytes, so they are decoded before they are compared with the QString
  // literals.
  QString text(const RecordTable& t, int row, const char* field) const {
    return FromGbk(t.TextAt(row, t.FieldIndex(field)));
  }

  QStringList places() const {
    QStringList list;
    for (const ImportProblem& p : op->Report.Problems()) list << p.where.place;
    return list;
  }

  RecordTable table;
  std::unique_ptr<PasteFormat> op;
};

TEST_F(PasteFormatTest, TitleRowPlacesTheColumnsWhateverTheirOrder) {
  const Rows rows{{QStringLiteral("金额"), QStringLiteral("账号"), QStringLiteral("户名")},
                  {"1,234.50", "0062250001", QStringLiteral("张三")},
                  {"7", "62250002", QStringLiteral("李四")}};
  paste(rows, table);
  ASSERT_EQ(op->Status, kStatusOk);
  ASSERT_EQ(table.RecordCount(), 2);
  EXPECT_EQ(text(table, 0, "xEacNam"), QStringLiteral("张三"));
  EXPECT_EQ(text(table, 0, "xEacNbr"), QStringLiteral("0062250001"));
  // The thousands comma and the closing zero are gone: "1,234.50" is stored as the amount 1234.5.
  EXPECT_EQ(table.CurrencyAt(0, table.FieldIndex("xTrxAmt")).ToText(), "1234.5");
  EXPECT_EQ(text(table, 1, "xEacNam"), QStringLiteral("李四"));
}

TEST_F(PasteFormatTest, WithoutTitlesColumnsGoInOrderAndFindingsNameThePastedLine) {
  const Rows rows{{QStringLiteral("张三"), "62250001", "10"},
                  {QStringLiteral("李四"), "62250002", ""},  // no amount: left out
                  {QStringLiteral("王五"), "62250003", "5"}};
  paste(rows, table);
  ASSERT_EQ(op->Status, kStatusOk);
  ASSERT_EQ(table.RecordCount(), 2);
  EXPECT_EQ(text(table, 1, "xEacNam"), QStringLiteral("王五"));
  ASSERT_FALSE(op->Report.Problems().empty());
  EXPECT_TRUE(places().join(u' ').contains(u'2')) << places().join(u' ').toStdString();
  EXPECT_FALSE(places().join(u' ').contains(u'3')) << places().join(u' ').toStdString();
}

// A spreadsheet shows a long number account in exponent form: its digits are gone, and the
// record must not be stored with "6.22202E+18" as its account.
TEST_F(PasteFormatTest, AccountThatLostItsDigitsIsNotTaken) {
  paste({{QStringLiteral("张三"), "6.22202E+18", "10"}, {QStringLiteral("李四"), "62250002", "1"}},
        table);
  ASSERT_EQ(op->Status, kStatusOk);
  for (int row = 0; row < table.RecordCount(); ++row)
    EXPECT_NE(text(table, row, "xEacNbr"), QStringLiteral("6.22202E+18"));
  EXPECT_FALSE(op->Report.IsEmpty());
}

TEST_F(PasteFormatTest, CopyThenPasteBackGivesTheSameRecords) {
  const Rows source{{QStringLiteral("户名"), QStringLiteral("账号"), QStringLiteral("金额"),
                     QStringLiteral("参考号"), QStringLiteral("交易摘要")},
                    {QStringLiteral("张三"), "0062250001", "1234.56", "R1", QStringLiteral("工资")},
                    {QStringLiteral("李四"), "6225000200003333444", "0.01", "", ""},
                    {QStringLiteral("王五"), "62250003", "99999.99", "R3", QStringLiteral("奖金")}};
  paste(source, table);
  ASSERT_EQ(table.RecordCount(), 3);
  const Rows copied = PasteFormat::CopyRows(table, kPayrollData, {0, 1, 2});
  // One title row and three records. The titles let the paste below place the columns again.
  ASSERT_EQ(copied.size(), 4u);

  for (const bool viaHtml : {false, true}) {
    SCOPED_TRACE(viaHtml ? "html" : "tab text");
    // The 19-digit account holds more digits than a double can keep, so this round trip succeeds
    // only if it stays text on both ways.
    const Rows back = viaHtml ? *ClipboardRows::FromHtml(ClipboardRows::ToHtml(
                                    copied, PasteFormat::TextColumns(table, kPayrollData)))
                              : ClipboardRows::FromTabText(ClipboardRows::ToTabText(copied));
    RecordTable again;
    DefineLaiPanTable(again);
    paste(back, again);
    ASSERT_EQ(again.RecordCount(), table.RecordCount());
    // Fields the source rows never named are compared too, so the paste must leave them as they
    // were.
    for (int row = 0; row < table.RecordCount(); ++row)
      for (int f = 0; f < table.FieldCount(); ++f)
        EXPECT_EQ(again.TextAt(row, f), table.TextAt(row, f))
            << "row " << row << " field " << table.Field(f).name.constData();
  }
}

}  // namespace
}  // namespace ordal
