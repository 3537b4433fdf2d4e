// Exporting 100,000 payroll records to an xlsx workbook, next to libxlsxwriter writing the same
// cells (the same texts, numbers and formats) by itself.
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "porting/excel_format.h"
#include "records/layouts.h"
#include "records/record_table.h"
#include "text/gbk.h"

namespace {

using namespace ordal;

// Both cases put this many rows into one sheet, below a title row, so their times compare
// directly.
constexpr int kRecords = 100000;

// The first call builds the table and later calls return the same one, so both cases export
// identical rows. They call it before their timed loops, which keeps the filling out of the
// measurement. The fixed seed repeats the data from run to run, and the table lives until the
// process ends.
RecordTable& payroll() {
  static RecordTable* table = [] {
    auto* t = new RecordTable;
    static const char* const family[] = {"王", "李", "张", "刘", "陈",
                                         "杨", "黄", "赵", "周", "吴"};
    static const char* const given[] = {"伟", "芳", "娜", "秀英", "敏", "静", "丽", "强", "磊"};
    std::mt19937 rng(20261231);
    DefineLaiPanTable(*t);
    for (int i = 0; i < kRecords; ++i) {
      t->Append();
      QString name = QString::fromUtf8(family[rng() % 10]) + QString::fromUtf8(given[rng() % 9]);
      t->SetAsText(0, ToGbk(name));
      // The generator adds at most 4294967295, so the sum keeps its 13 digits and every account
      // has 19.
      t->SetAsText(1, "622588" + QByteArray::number(qulonglong(1000000000000ULL + rng())));
      // The cents are padded to two digits: 1234 and 5 give 1234.05, where plain joining would
      // give 1234.5.
      t->SetAsText(2, QByteArray::number(1000 + rng() % 30000) + "." +
                          QByteArray::number(rng() % 100).rightJustified(2, '0'));
      t->SetAsText(3, "R" + QByteArray::number(i).rightJustified(8, '0'));
      t->SetAsText(4, ToGbk(QStringLiteral("工资")));
      // About one record in eight names another bank and its place; the others leave the last two
      // columns unset.
      if (rng() % 8 == 0) {
        t->SetAsText(5, ToGbk(QStringLiteral("中国建设银行深圳分行")));
        t->SetAsText(6, ToGbk(QStringLiteral("广东深圳")));
      }
      t->Post();
    }
    return t;
  }();
  return *table;
}

void BM_ExportXlsx(benchmark::State& state) {
  RecordTable& table = payroll();
  QTemporaryDir dir;
  for (auto _ : state) {
    // A new writer for each pass, so its construction and destruction are timed too.
    ExcelFormat writer;
    writer.FileName = dir.filePath(QStringLiteral("out.xlsx"));
    writer.FileKind = kPayrollData;
    writer.PrimaryTable = &table;
    writer.Write();
    if (writer.Status != kStatusOk) {
      state.SkipWithError(writer.FailMessage.toStdString().c_str());
      break;
    }
  }
}

// The same cells, converted and written by libxlsxwriter alone.
void BM_LibxlsxwriterSameCells(benchmark::State& state) {
  RecordTable& table = payroll();
  QTemporaryDir dir;
  const std::string path = dir.filePath(QStringLiteral("floor.xlsx")).toStdString();
  const char* const titles[] = {
      "户名", "账号", "金额", "参考号", "交易摘要", "其他行账户开户行", "其他行账户开户地"};
  for (auto _ : state) {
    // Zeroed options leave constant_memory off: libxlsxwriter holds the cells in memory until the
    // workbook is closed.
    lxw_workbook_options options{};
    lxw_workbook* book = workbook_new_opt(path.c_str(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Sheet1");
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format* text = workbook_add_format(book);
    format_set_num_format(text, "@");
    lxw_format* amount = workbook_add_format(book);
    format_set_num_format(amount, "#,##0.00");
    for (int c = 0; c < 7; ++c) {
      // The column's format covers cells that are never written; the written ones carry their own.
      worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), 16, c == 2 ? amount : text);
      worksheet_write_string(sheet, 0, lxw_col_t(c), titles[c], bold);
    }
    for (int r = 0; r < table.RecordCount(); ++r) {
      for (int c = 0; c < 7; ++c) {
        // Nulls get no cell at all, so the sparse last columns cost little here.
        if (table.IsNullAt(r, c)) continue;
        // The amount goes in as a number, since "#,##0.00" has no effect on text. Record r lands
        // in row r + 1, below the titles.
        if (c == 2)
          worksheet_write_number(sheet, lxw_row_t(r + 1), 2, table.CurrencyAt(r, c).ToDouble(),
                                 amount);
        else
          worksheet_write_string(sheet, lxw_row_t(r + 1), lxw_col_t(c),
                                 FromGbk(table.TextAt(r, c)).toUtf8().constData(), text);
      }
    }
    // Closing writes the file and frees the workbook with its sheet and formats, so it belongs
    // inside the timed loop.
    if (workbook_close(book) != LXW_NO_ERROR) {
      state.SkipWithError("libxlsxwriter failed");
      break;
    }
  }
}

BENCHMARK(BM_ExportXlsx)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LibxlsxwriterSameCells)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return ordal::RunBenchmarks(argc, argv); }
