#pragma once

#include <QString>

namespace ordal {

// The file name of the batch account-opening import template shipped beside the program.
QString BatchTemplateFileName();  // 批量开户导入模板.xlsx
// The file name of the payroll and withholding import template shipped beside the program.
QString LaiPanTemplateFileName();  // 代发代扣导入模板.xlsx
// The template a data document of `kind` imports from: the payroll one for kinds 0 and 1,
// the batch one for kind 3; empty for other kinds.
QString ImportTemplateFileName(int kind);

// Writes the batch account-opening import template: one sheet whose header row holds the
// 23 column titles of the batch layout, each column formatted after its field. The output
// is the same byte for byte on every run. Throws OrdalError.
void WriteBatchTemplate(const QString& fileName);
// Writes the payroll and withholding import template: the columns the Excel import reads
// for kinds 0 and 1, text columns formatted as text so that long account numbers keep their
// digits. Reproducible like the batch one. Throws OrdalError.
void WriteLaiPanTemplate(const QString& fileName);
// The template of `kind` (see ImportTemplateFileName). Throws OrdalError for other kinds.
void WriteImportTemplate(int kind, const QString& fileName);

}  // namespace ordal
