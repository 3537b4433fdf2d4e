#pragma once

#include <QString>

namespace ordal {

// The file name of the batch account-opening import template shipped beside the program.
QString BatchTemplateFileName();  // 批量开户导入模板.xlsx

// Writes the batch account-opening import template: one sheet whose header row holds the
// 23 column titles of the batch layout, each column formatted after its field. The output
// is the same byte for byte on every run. Throws OrdalError.
void WriteBatchTemplate(const QString& fileName);

}  // namespace ordal
