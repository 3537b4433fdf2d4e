#pragma once

#include <QString>

#include "config/app_paths.h"

namespace ordal {

// 下载导入文件模板: copies the import template of a data document of `kind` (0 and 1: the
// payroll and withholding one, 3: the batch one) from the program's data folder to a file
// the clerk chooses, and says where it went or why it could not. True when saved.
bool SaveImportTemplate(int kind, const QString& dataFolder = AppPaths::ShippedDataDir());

}  // namespace ordal
