#pragma once

#include <QString>

#include "datafiles/port_file_info.h"

namespace ordal {

class Prompter;

// The boxes of the return-export dialog a refusal concerns.
enum class ExportField { None, Folder, SuccFile, FailFile };

// What the person entered in the return-export dialog.
struct ReturnExportEntry {
  QString Folder;
  QString SuccFile;
  QString FailFile;
  bool Succ = false;
  bool Fail = false;
};

// The checks on 确定 in their order; refusals and questions go through the prompter, and the
// folder is created when the person agrees. True when the dialog may close; otherwise
// `focus` names the box to focus (None when the person answered 否).
bool CheckReturnExport(const ReturnExportEntry& entry, const ReturnExportFileInfo& info,
                       Prompter& prompter, ExportField& focus);

}  // namespace ordal
