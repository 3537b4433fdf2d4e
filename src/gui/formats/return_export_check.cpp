/*
 * Validates what was entered in the return-export dialog, stopping at the first problem. The
 * folder comes first because the file checks build their paths on it, then the name of each ticked
 * part, the clash between the two names, and last the overwrite question. A refusal shows its
 * message and reports the box to correct through focus.
 */
#include "formats/return_export_check.h"

#include <QDir>
#include <QFileInfo>

#include "text/gbk.h"
#include "widgets/prompter.h"

namespace ordal {

namespace {

// Returns false in every case, so a failed check can report, set the focus and leave in one return
// statement.
bool Refuse(Prompter& prompter, const QString& message, ExportField field, ExportField& focus) {
  prompter.MsgBox(message, MsgKind::Error, MsgButtons::Ok);
  focus = field;
  return false;
}

}  // namespace

bool CheckReturnExport(const ReturnExportEntry& entry, const ReturnExportFileInfo& info,
                       Prompter& prompter, ExportField& focus) {
  focus = ExportField::None;
  const QString folder = CompleteFolderText(entry.Folder);
  if (folder.isEmpty()) {
    return Refuse(prompter, QStringLiteral("请输入目录！"), ExportField::Folder, focus);
  }
  if (!IsFullFolder(folder)) {
    return Refuse(prompter, QStringLiteral("请输入完整的目录！"), ExportField::Folder, focus);
  }
  // In this mode the folder must already hold the expected file, so a missing folder is refused
  // and never offered for creation.
  if (info.FolderMode == kPortFolderMode) {
    if (!FolderHoldsFile(folder, QStringLiteral("Quelm") + info.Extension)) {
      return Refuse(prompter, QStringLiteral("指定的目录下不存在Quelm%1文件！").arg(info.Extension),
                    ExportField::Folder, focus);
    }
  } else if (!QFileInfo(folder).isDir()) {
    const MsgResult create =
        prompter.MsgBox(QStringLiteral("目录 \"%1\" 不存在，要创建吗？").arg(folder),
                        MsgKind::Question, MsgButtons::YesNo);
    if (create != MsgResult::Yes) {
      focus = ExportField::Folder;
      return false;
    }
    // mkpath also creates missing parent folders. The names are checked only afterwards, so a new
    // folder stays even if one of them is refused.
    if (!QDir().mkpath(folder)) {
      return Refuse(prompter, QStringLiteral("无法创建目录 \"%1\" ！").arg(folder),
                    ExportField::Folder, focus);
    }
  }
  // Gathered over both parts so that the person is asked about overwriting once, not once per
  // file.
  bool anyExists = false;
  if (entry.Succ) {
    const QString name = TrimText(entry.SuccFile);
    if (name.isEmpty()) {
      return Refuse(prompter, QStringLiteral("请输入成功记录文件名！"), ExportField::SuccFile,
                    focus);
    }
    anyExists = anyExists || QFileInfo::exists(folder + name);
  }
  if (entry.Fail) {
    const QString name = TrimText(entry.FailFile);
    if (name.isEmpty()) {
      return Refuse(prompter, QStringLiteral("请输入失败文件名！"), ExportField::FailFile, focus);
    }
    anyExists = anyExists || QFileInfo::exists(folder + name);
  }
  // One file cannot hold both parts: the second would replace the first. Case aside, since
  // the names are the same file where the file system ignores case.
  if (entry.Succ && entry.Fail &&
      QDir::cleanPath(folder + TrimText(entry.SuccFile))
              .compare(QDir::cleanPath(folder + TrimText(entry.FailFile)), Qt::CaseInsensitive) ==
          0) {
    // For example, "STK1.txt" and "sub/../stk1.TXT" in one folder clean to paths that differ only
    // in case, so they are refused here.
    return Refuse(prompter, QStringLiteral("成功记录文件和失败记录文件不能是同一个文件！"),
                  ExportField::FailFile, focus);
  }
  if (anyExists && prompter.MsgBox(QStringLiteral("是否覆盖已存在的文件？"), MsgKind::Question,
                                   MsgButtons::YesNo) != MsgResult::Yes) {
    return false;
  }
  // With neither part ticked both blocks above are skipped and anyExists stays false, so no
  // overwrite question comes before this refusal.
  if (!entry.Succ && !entry.Fail) {
    return Refuse(prompter, QStringLiteral("请选择导出成功/失败文件！"), ExportField::None, focus);
  }
  return true;
}

}  // namespace ordal
