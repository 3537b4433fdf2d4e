/*
 * Turns an import or export command into settings, or nullopt when the person cancels or a step is
 * refused. ChooseImport and ChooseExport fill a record from the command, pass it through an Ask
 * function that runs the installed dialog, and convert the answered record with SettingsFrom. The
 * Ask functions also find out beforehand whether an existing target can be replaced, and record
 * that for the later write. ChooseDbfReturnPair needs no installed dialog and asks for a folder
 * directly.
 */
#include "formats/port_file_choice.h"

#include <QFileInfo>

#include "datafiles/port_command.h"
#include "formats/xlsx_name_offer.h"
#include "porting/xlsx_writer.h"
#include "widgets/prompter.h"

namespace ordal {

namespace {

// The slot starts out empty and is built at first use; returning a reference lets
// ReplacePortDialog assign into it.
PortDialogFn& portDialog() {
  static PortDialogFn dialog;
  return dialog;
}

ReturnExportDialogFn& returnExportDialog() {
  static ReturnExportDialogFn dialog;
  return dialog;
}

}  // namespace

void ReplacePortDialog(PortDialogFn dialog) { portDialog() = std::move(dialog); }

void ReplaceReturnExportDialog(ReturnExportDialogFn dialog) {
  returnExportDialog() = std::move(dialog);
}

bool AskPortFile(PortFileInfo& info) {
  // The dialog works on a copy, so a cancel or a refused replacement leaves the caller's record as
  // it was.
  PortFileInfo answer = info;
  if (!portDialog() || !portDialog()(answer)) return false;
  // Cleared first, so a flag already set in the record cannot stand for a file that was not
  // checked here.
  answer.ReplaceExisting = false;
  if (answer.ForRead == 0 && !IsFolderMode(answer) && QFileInfo::exists(answer.FileName)) {
    if (const std::optional<QString> why = ReplaceRefusal(answer.FileName)) {
      CurrentPrompter().MsgBox(QStringLiteral("无法替换原有文件: %1").arg(*why), MsgKind::Error,
                               MsgButtons::Ok);
      return false;
    }
    answer.ReplaceExisting = true;
  }
  info = answer;
  return true;
}

bool AskReturnExportFiles(ReturnExportFileInfo& info) {
  ReturnExportFileInfo answer = info;
  if (!returnExportDialog() || !returnExportDialog()(answer)) return false;
  answer.ReplaceSucc = false;
  answer.ReplaceFail = false;
  // Each row ties a part's tick and name to its own flag by reference, so setting target.replace
  // below writes into answer.
  const struct {
    bool write;
    const QString& name;
    bool& replace;
  } targets[] = {{answer.ExportSucc, answer.SuccFileName, answer.ReplaceSucc},
                 {answer.ExportFail, answer.FailFileName, answer.ReplaceFail}};
  for (const auto& target : targets) {
    // The two are joined as they stand, so Folder has to end in a separator: "D:/out/" and
    // "STK1.txt" give "D:/out/STK1.txt".
    const QString path = answer.Folder + target.name;
    if (!target.write || !QFileInfo::exists(path)) continue;
    if (ReplaceRefusal(path)) {
      CurrentPrompter().MsgBox(QStringLiteral("无法替换原有文件：") + path, MsgKind::Error,
                               MsgButtons::Ok);
      return false;
    }
    target.replace = true;
  }
  // Reached only when both targets have passed; a refusal of the second also drops the flag set
  // for the first.
  info = answer;
  return true;
}

std::optional<PortSettings> ChooseImport(const PortCommand& command) {
  PortFileInfo info = PortFileInfoFor(command);
  if (!AskPortFile(info)) return std::nullopt;
  return SettingsFrom(command, info);
}

std::optional<ExportChoice> ChooseExport(const PortCommand& command, uint8_t documentKind,
                                         bool hasPrimary, bool hasSecondary) {
  if (AsksForReturnFiles(command, documentKind)) {
    ReturnExportFileInfo info = ReturnExportFileInfoFor(command, hasPrimary, hasSecondary);
    if (!AskReturnExportFiles(info)) return std::nullopt;
    return ExportChoice{SettingsFrom(command, info), info.ExportSucc, info.ExportFail};
  }
  PortFileInfo info = PortFileInfoFor(command);
  if (!AskPortFile(info)) return std::nullopt;
  ExportChoice choice{SettingsFrom(command, info), true, true};
  // There is no writer of ".xls" workbooks: such a name is offered as ".xlsx" instead.
  if (IsXlsName(choice.Settings.FileName)) {
    const std::optional<QString> xlsx =
        OfferXlsxInstead(choice.Settings.FileName, CurrentPrompter());
    if (!xlsx) return std::nullopt;
    choice.Settings.FileName = *xlsx;
  }
  return choice;
}

std::optional<DbfFormat::ReturnPair> ChooseDbfReturnPair() {
  const std::optional<QString> chosen = CurrentPrompter().AskFolder(QStringLiteral("选择路径"));
  // An empty folder counts as a cancel and gets no message.
  if (!chosen || chosen->isEmpty()) return std::nullopt;
  const QString folder = CompleteFolderText(*chosen);
  std::optional<DbfFormat::ReturnPair> pair = DbfFormat::FindReturnPair(folder);
  if (!pair)
    CurrentPrompter().MsgBox(DbfFormat::NoReturnPairMessage(folder), MsgKind::Error,
                             MsgButtons::Ok);
  return pair;
}

}  // namespace ordal
