#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "datafiles/port_file_info.h"
#include "datafiles/port_settings.h"
#include "porting/dbf_format.h"

namespace ordal {

struct PortCommand;

// The dialogs behind the file choices. InstallPortDialogs puts the program's own there; until
// then (and for tests that install none) every choice is cancelled. An empty function
// restores that.
using PortDialogFn = std::function<bool(PortFileInfo&)>;
using ReturnExportDialogFn = std::function<bool(ReturnExportFileInfo&)>;
void ReplacePortDialog(PortDialogFn dialog);
void ReplaceReturnExportDialog(ReturnExportDialogFn dialog);

// Runs the import/export dialog; false when cancelled. For an export to an existing file
// (outside the folder mode) it sets ReplaceExisting, or shows "无法替换原有文件: %s" and returns
// false when the file could not be replaced. The file itself is left alone.
bool AskPortFile(PortFileInfo& info);
// Runs the return-export dialog; false when cancelled. For each target to write that exists
// (succeeded first) it sets ReplaceSucc / ReplaceFail, or shows "无法替换原有文件：" with the
// path and returns false when it could not be replaced. The files are left alone.
bool AskReturnExportFiles(ReturnExportFileInfo& info);

// The file and the options of an import by its command; nullopt when the person cancelled.
std::optional<PortSettings> ChooseImport(const PortCommand& command);

// The files and the options of an export of a `documentKind` document with the tables it
// has; nullopt when the person cancelled. A return's two tables go through the return-export
// dialog, which may leave one of them out; a workbook is written as ".xlsx" only.
struct ExportChoice {
  PortSettings Settings;
  bool Primary = true;  // the first table is written
  bool Secondary = true;
};
std::optional<ExportChoice> ChooseExport(const PortCommand& command, uint8_t documentKind,
                                         bool hasPrimary, bool hasSecondary);

// 打开其他 › DBF格式银行返回文件: the folder of the bank's pair, picked by the person; nullopt
// when cancelled or when the folder holds neither file, which is said.
std::optional<DbfFormat::ReturnPair> ChooseDbfReturnPair();

}  // namespace ordal
