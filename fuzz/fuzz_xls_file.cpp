// A workbook file on arbitrary bytes read as the import reads it (the compound-file .xls path,
// chosen by the file's first bytes): a sheet, or the damaged workbook message, never a crash,
// a hang or a huge allocation.
#include "fuzz_sheet_support.h"
#include "fuzz_support.h"
#include "porting/excel_workbook.h"

namespace {
ordal::fuzz::Environment* env = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  env = &ordal::fuzz::Setup(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ordal::fuzz::ForgetLastRun();
  using namespace ordal;
  const QString file = env->Path(QStringLiteral("input.xls"));
  fuzz::WriteFile(file, QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
  fuzz::CheckSheet([&] { return ReadWorkbookSheet(file); });
  return 0;
}
