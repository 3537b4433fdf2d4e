#include "datafiles/return_import.h"

#include <gtest/gtest.h>

#include "datafiles/port_file_info.h"
#include "datafiles/standard_file.h"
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
    op.SecondaryTable = &table;
    op.ReturnAsData = true;
    op.RunningTotal = Currency::Parse("30.5");
  }
  void TearDown() override { SetPortDialog({}); }

  // The dialog answers with the file, the clear choice and the part; it notes what it got.
  void Answer(const QString& file, bool clear, int32_t option) {
    SetPortDialog([this, file, clear, option](TPortFileInfo& info) {
      asked = info;
      info.FileName = file;
      info.ClearData = clear;
      if (info.DefaultExt == QLatin1String(".agh")) info.Option = option;
      return true;
    });
  }

  RecordTable table;
  TStandardFileOpr op;
  TPortFileInfo asked;
};

TEST_F(SelectReturnFileTest, PayrollReturnOffersItsParts) {
  op.FileKind = kPayrollReturn;
  Answer(QStringLiteral("/tmp/r.agh"), false, kReturnFailed);
  ASSERT_TRUE(SelectReturnFile(op));
  EXPECT_EQ(asked.Title, QStringLiteral("读取回盘文件"));
  EXPECT_EQ(asked.Filter, QStringLiteral("代发代扣银行返回数据文件(*.agh)|*.agh"));
  EXPECT_EQ(asked.DefaultExt, QStringLiteral(".agh"));
  EXPECT_EQ(asked.ForRead, 1);
  EXPECT_EQ(asked.Option, 0);
  EXPECT_EQ(op.FileName, QStringLiteral("/tmp/r.agh"));
  EXPECT_EQ(op.ReturnPart, kReturnFailed);
  EXPECT_EQ(table.RecordCount(), 2);
  EXPECT_EQ(op.RunningTotal, Currency::Parse("30.5"));
}

TEST_F(SelectReturnFileTest, BatchReturnTakesTheSucceededRecords) {
  op.FileKind = kBatchReturn;
  Answer(QStringLiteral("/tmp/r.bth"), false, kReturnAll);
  ASSERT_TRUE(SelectReturnFile(op));
  EXPECT_EQ(asked.Filter, QStringLiteral("批量开户银行返回数据文件(*.bth)|*.bth"));
  EXPECT_EQ(asked.DefaultExt, QStringLiteral(".bth"));
  EXPECT_EQ(op.ReturnPart, kReturnSucceeded);
}

TEST_F(SelectReturnFileTest, ClearingEmptiesTheTableAndTheRunningTotal) {
  op.FileKind = kPayrollReturn;
  table.Append();  // a pending record goes too
  Answer(QStringLiteral("/tmp/r.agh"), true, kReturnAll);
  ASSERT_TRUE(SelectReturnFile(op));
  EXPECT_EQ(table.RecordCount(), 0);
  EXPECT_EQ(table.State(), TableState::Browse);
  EXPECT_EQ(op.RunningTotal, Currency());
}

TEST_F(SelectReturnFileTest, CancelChangesNothing) {
  op.FileKind = kPayrollReturn;
  SetPortDialog([](TPortFileInfo& info) {
    info.ClearData = true;
    return false;
  });
  EXPECT_FALSE(SelectReturnFile(op));
  EXPECT_EQ(table.RecordCount(), 2);
  EXPECT_EQ(op.RunningTotal, Currency::Parse("30.5"));
  EXPECT_TRUE(op.FileName.isEmpty());
}

TEST_F(SelectReturnFileTest, DataKindsAreRefused) {
  for (uint8_t kind : {uint8_t(kPayrollData), uint8_t(kBatchData), uint8_t(kKindUndecided)}) {
    TStandardFileOpr other;
    other.FileKind = kind;
    bool asked = false;
    SetPortDialog([&asked](TPortFileInfo&) {
      asked = true;
      return true;
    });
    EXPECT_FALSE(SelectReturnFile(other));
    EXPECT_FALSE(asked);
    EXPECT_EQ(other.Status, kStatusFailed);
    EXPECT_EQ(other.FailMessage, QStringLiteral("文件类型错误，不能读取."));
  }
}

}  // namespace
}  // namespace ordal
