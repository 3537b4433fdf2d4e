#include "datafiles/return_import.h"

#include <gtest/gtest.h>

#include "datafiles/port_file_info.h"
#include "datafiles/standard_format.h"
#include "records/layouts.h"
#include "records/record_table.h"

namespace ordal {
namespace {

class SelectReturnFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DefineLaiPanTable(table);
    for (const char* amount : {"10", "20.5"}) {
      table.Append();
      table.SetAsText(0, "A");
      table.SetAsText(2, amount);
      table.Post();
    }
    op.PrimaryTable = &table;
  }
  void TearDown() override { SetPortDialog({}); }

  // The dialog answers with the file, the clear choice and the part; it notes what it got.
  void Answer(const QString& file, bool clear, int32_t option) {
    SetPortDialog([this, file, clear, option](PortFileInfo& info) {
      asked = info;
      info.FileName = file;
      info.ClearData = clear;
      if (info.DefaultExt == QLatin1String(".agh")) info.Option = option;
      return true;
    });
  }

  RecordTable table;
  FileFormat op;
  int32_t part = -1;
  PortFileInfo asked;
};

TEST_F(SelectReturnFileTest, PayrollReturnOffersItsParts) {
  op.FileKind = kPayrollReturn;
  Answer(QStringLiteral("/tmp/r.agh"), false, kReturnFailed);
  ASSERT_TRUE(SelectReturnFile(op, part));
  EXPECT_EQ(asked.Title, QStringLiteral("读取回盘文件"));
  EXPECT_EQ(asked.Filter, QStringLiteral("代发代扣银行返回数据文件(*.agh)|*.agh"));
  EXPECT_EQ(asked.DefaultExt, QStringLiteral(".agh"));
  EXPECT_EQ(asked.ForRead, 1);
  EXPECT_EQ(asked.Option, 0);
  EXPECT_EQ(op.FileName, QStringLiteral("/tmp/r.agh"));
  EXPECT_EQ(part, kReturnFailed);
  EXPECT_FALSE(op.ClearExisting);
  EXPECT_EQ(table.RecordCount(), 2);
}

TEST_F(SelectReturnFileTest, BatchReturnTakesTheSucceededRecords) {
  op.FileKind = kBatchReturn;
  Answer(QStringLiteral("/tmp/r.bth"), false, kReturnAll);
  ASSERT_TRUE(SelectReturnFile(op, part));
  EXPECT_EQ(asked.Filter, QStringLiteral("批量开户银行返回数据文件(*.bth)|*.bth"));
  EXPECT_EQ(asked.DefaultExt, QStringLiteral(".bth"));
  EXPECT_EQ(part, kReturnSucceeded);
}

// 清空现有数据 is handed on: the document's records go only when the imported ones are stored.
TEST_F(SelectReturnFileTest, ClearingIsLeftToTheStore) {
  op.FileKind = kPayrollReturn;
  table.Append();  // a pending record stays pending
  Answer(QStringLiteral("/tmp/r.agh"), true, kReturnAll);
  ASSERT_TRUE(SelectReturnFile(op, part));
  EXPECT_TRUE(op.ClearExisting);
  EXPECT_EQ(table.RecordCount(), 2);
  EXPECT_EQ(table.State(), TableState::Insert);
  EXPECT_EQ(part, kReturnAll);
}

TEST_F(SelectReturnFileTest, CancelChangesNothing) {
  op.FileKind = kPayrollReturn;
  SetPortDialog([](PortFileInfo& info) {
    info.ClearData = true;
    return false;
  });
  EXPECT_FALSE(SelectReturnFile(op, part));
  EXPECT_EQ(table.RecordCount(), 2);
  EXPECT_FALSE(op.ClearExisting);
  EXPECT_EQ(part, -1);
  EXPECT_TRUE(op.FileName.isEmpty());
}

TEST_F(SelectReturnFileTest, DataKindsAreRefused) {
  for (uint8_t kind : {uint8_t(kPayrollData), uint8_t(kBatchData), uint8_t(kKindUndecided)}) {
    StandardFormat other;
    other.FileKind = kind;
    bool dialogShown = false;
    SetPortDialog([&dialogShown](PortFileInfo&) {
      dialogShown = true;
      return true;
    });
    EXPECT_FALSE(SelectReturnFile(other, part));
    EXPECT_FALSE(dialogShown);
    EXPECT_EQ(other.Status, kStatusFailed);
    EXPECT_EQ(other.FailMessage, QStringLiteral("文件类型错误，不能读取."));
  }
}

TEST(AmountStillOwedTest, OriginalLessWhatWasPaid) {
  struct Case {
    const char* transacted;
    const char* original;
    const char* owed;
    bool partlyPaid;
  };
  const Case cases[] = {
      {"1000", "3000", "2000", true},     // partly paid: what is still owed
      {"0", "3000", "3000", false},       // nothing paid: the original
      {"150", "0", "150", false},         // no original: the amount field holds it
      {"0.0005", "3000", "3000", false},  // a transacted amount below 0.001 is none
      {"3000", "3000", "0", true},        // paid in full
      {"3500", "3000", "-500", true},     // paid more than asked
      {"0", "0", "0", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.transacted);
    const AmountOwed owed =
        AmountStillOwed(Currency::Parse(c.transacted), Currency::Parse(c.original));
    EXPECT_EQ(owed.Amount, Currency::Parse(c.owed));
    EXPECT_EQ(owed.PartlyPaid, c.partlyPaid);
  }
}

}  // namespace
}  // namespace ordal
