// The xlsx reader on arbitrary bytes taken as a whole workbook file: a sheet, or the damaged
// workbook message, never a crash, a hang or a huge allocation. With ORDAL_FUZZ_WRITE_SEEDS=DIR
// set, a few workbooks made by the program's own writer go into DIR.
#include <QDir>

#include "fuzz_sheet_support.h"
#include "fuzz_support.h"
#include "porting/xlsx_reader.h"
#include "porting/xlsx_writer.h"

namespace {

using namespace ordal;

void writeSeeds(const QString& folder) {
  const XlsxWriter::Style text{QStringLiteral("@"), false, false};
  const XlsxWriter::Style plain{};
  const XlsxWriter::Style date{QStringLiteral("yyyy-mm-dd"), false, false};
  for (int rows = 0; rows < 3; ++rows) {
    XlsxWriter w(QStringLiteral("%1/book_%2.xlsx").arg(folder).arg(rows));
    w.SetCreated(1700000000);
    const int sheet = w.AddSheet(QStringLiteral("代发"));
    w.WriteText(sheet, 0, 0, QStringLiteral("户名"), plain);
    w.WriteText(sheet, 0, 1, QStringLiteral("账号"), plain);
    w.WriteText(sheet, 0, 2, QStringLiteral("金额"), plain);
    for (int r = 1; r <= rows; ++r) {
      w.WriteText(sheet, r, 0, QStringLiteral("张三%1").arg(r), plain);
      w.WriteText(sheet, r, 1, QStringLiteral("622200001111222%1").arg(r), text);
      w.WriteNumber(sheet, r, 2, 1000.5 * r, plain);
      w.WriteNumber(sheet, r, 3, 45000 + r, date);
      w.WriteBlank(sheet, r, 4, plain);
    }
    if (rows == 2) w.AddSheet(QStringLiteral("Sheet2"));
    w.Commit();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  ordal::fuzz::Setup(argc, argv);
  if (const QString seeds = ordal::fuzz::SeedFolder(); !seeds.isEmpty()) writeSeeds(seeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ordal::fuzz::ForgetLastRun();
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  fuzz::CheckSheet([&] { return ReadXlsxSheet(bytes, QStringLiteral("fuzz.xlsx")); });
  return 0;
}
