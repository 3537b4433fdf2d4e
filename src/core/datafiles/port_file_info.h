#pragma once

#include <QString>

#include <cstdint>
#include <optional>

#include "datafiles/port_settings.h"

namespace ordal {

struct PortCommand;

class Prompter;

// Option value of the folder mode: the person picks a folder holding a pair of files
// "Head" and "Data" with the expected extension.
constexpr int32_t kPortFolderMode = 999;
// The separator when no separator applies.
constexpr char kNoSeparator = ' ';

// The in/out record of the import/export dialog. A caller fills Title, Filter, DefaultExt,
// ForRead and Option and calls AskPortFile.
struct PortFileInfo {
  QString Title;
  QString Filter;       // "description|pattern|description|pattern"
  QString DefaultExt;   // with its dot: ".txt", ".xls", ".dbf", ".agh"
  QString FileName;     // out: the chosen file or folder, trimmed
  int32_t ForRead = 0;  // 1 import, 0 export
  bool ClearData = false;
  char Separator = 0;    // TAB , ; | or a blank
  uint8_t StartRow = 0;  // Excel import: 1..10
  uint8_t StartCol = 0;
  int32_t Option = 0;  // in: kPortFolderMode; out for ".agh" imports: 0 succeeded, 1 failed, 2 all
  // Out, export only: the chosen file exists and the person has agreed to its replacement.
  // It stays as it is until the writer has the new file complete and replaces it in one step.
  bool ReplaceExisting = false;
};

// The file of that name in the folder (which ends with its separator), the name compared
// without regard to case, as a pair copied from a case-blind system may spell it; the exact
// name first. Empty when there is none.
QString FindFileInFolder(const QString& folder, const QString& name);

// The dialog's modes, as the record sets them.
bool IsRowColumnMode(const PortFileInfo& info);   // Excel import
bool IsReturnPartMode(const PortFileInfo& info);  // ".agh" import
bool IsFolderMode(const PortFileInfo& info);
// Folder mode for text and DBF pairs: the file box holds a folder from the folder picker.
bool IsFolderPickMode(const PortFileInfo& info);
// Whether the separator buttons apply (a ".txt" file).
bool IsTextExtension(const QString& extension);

// The accept check on 确定 for the text of the file box; the first refusal's message (an
// error box, focus on the file box) or nullopt.
std::optional<QString> CheckPortEntry(const PortFileInfo& info, const QString& text);

// A first row or column of an Excel import: a whole number from 1 to 10.
std::optional<uint8_t> RowColumnValue(const QString& text);
QString RowColumnRangeMessage();

// The system's text of why an existing file cannot be replaced (written over by a new
// complete file in its folder); nullopt when it can. A missing file can always be replaced.
std::optional<QString> ReplaceRefusal(const QString& path);

// The in/out record of the return-export dialog.
struct ReturnExportFileInfo {
  QString Title;
  QString Extension;  // with its dot: ".txt", ".dbf"
  QString Folder;     // out: ends with the platform's separator
  QString SuccFileName;
  QString FailFileName;
  bool ExportSucc = false;  // in: there is a succeeded table; out: write it
  bool ExportFail = false;
  bool ChooseTables = false;
  char Separator = kNoSeparator;
  int32_t FolderMode = 0;  // kPortFolderMode: the folder must hold "Quelm" + Extension
  // Out: the target exists and the person agreed to replace it (see PortFileInfo).
  bool ReplaceSucc = false;
  bool ReplaceFail = false;
};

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

// The platform's path separator as a person types it ("\" on Windows, "/" elsewhere).
QString PlatformSeparator();
// Leaving the folder box: trimmed and ending with the separator; empty stays empty.
QString CompleteFolderText(const QString& text);
// Leaving a file-name box: trimmed; a name whose extension differs from `extension`
// (case aside) gets it appended: a.txt stays, a.dat becomes a.dat.txt.
QString CompleteExportFileName(const QString& text, const QString& extension);
// A complete folder: with a drive on Windows, an absolute path elsewhere.
bool IsFullFolder(const QString& folder);

// The checks on 确定 in their order; refusals and questions go through the prompter, and the
// folder is created when the person agrees. True when the dialog may close; otherwise
// `focus` names the box to focus (None when the person answered 否).
bool CheckReturnExport(const ReturnExportEntry& entry, const ReturnExportFileInfo& info,
                       Prompter& prompter, ExportField& focus);

// The import/export dialog's record for a format's command: its title, filter and default
// extension, for reading when the command imports, in the folder mode when it names a pair.
PortFileInfo PortFileInfoFor(const PortCommand& command);
// Whether an export of a `documentKind` document asks through the return-export dialog: a
// return's succeeded and failed records into two files.
bool AsksForReturnFiles(const PortCommand& command, uint8_t documentKind);
// The return-export dialog's record for the command; `succeeded` and `failed` say which of
// the return's tables there are to write.
ReturnExportFileInfo ReturnExportFileInfoFor(const PortCommand& command, bool succeeded,
                                             bool failed);

// What a dialog's answer sets for the command's format: the file and the options the command
// takes, no other. A return-export answer names no file for a part the person left out.
PortSettings SettingsFrom(const PortCommand& command, const PortFileInfo& answer);
PortSettings SettingsFrom(const PortCommand& command, const ReturnExportFileInfo& answer);

}  // namespace ordal
