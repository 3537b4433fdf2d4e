// Writes the import templates the program ships (批量开户导入模板.xlsx, 代发代扣导入模板.xlsx)
// into a folder, made by the program's own workbook writer.
#include <QCoreApplication>
#include <QDir>

#include <cstdio>

#include "porting/excel_template.h"
#include "records/file_kind.h"
#include "text/ordal_error.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  if (args.size() != 2) {
    std::fputs("usage: ordal-template-export OUTDIR\n", stderr);
    return 2;
  }
  const QDir out(args.at(1));
  try {
    for (int kind : {int(ordal::kPayrollData), int(ordal::kBatchData)})
      ordal::WriteImportTemplate(kind, out.filePath(ordal::ImportTemplateFileName(kind)));
  } catch (const ordal::OrdalError& e) {
    std::fprintf(stderr, "ordal-template-export: %s\n", e.message().toLocal8Bit().constData());
    return 1;
  }
  return 0;
}
