/*
 * Turns a command into the record its dialog works on, checks what was entered there, and turns
 * the answer into PortSettings. CheckPortEntry hands a refusal back as text for the caller to
 * show, while CheckReturnExport speaks through the prompter itself and may create the folder. The
 * folder-mode value and the default extension together decide which checks apply. Folders and file
 * names are joined by plain concatenation, so a folder must end with its separator before
 * FindFileInFolder or the return-export SettingsFrom gets it.
 */
#include "datafiles/port_file_info.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

#include "datafiles/port_command.h"
#include "feedback/prompter.h"
#include "files/safe_save.h"
#include "text/gbk.h"

namespace ordal {

namespace {

bool SameExtension(const QString& a, const char* b) {
  return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// The extension of the file-name part, from its last dot on; empty when it has none.
QString ExtensionOf(const QString& path) {
  const QString name = QFileInfo(path).fileName();
  // A dot in a folder's name counts for nothing: "a.b/list" has no extension, while "x.tar.gz"
  // gives ".gz".
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? QString() : name.mid(dot);
}

bool IsExistingFile(const QString& path) { return !path.isEmpty() && QFileInfo(path).isFile(); }

// The readers find the pair's files in any letter case; so must the checks before them.
bool HoldsFile(const QString& folder, const QString& name) {
  return IsExistingFile(FindFileInFolder(folder, name));
}

// The extensions the filter's patterns offer ("*.csv" gives ".csv").
QStringList FilterExtensions(const QString& filter) {
  QStringList extensions;
  const QStringList parts = filter.split(QLatin1Char('|'));
  // Descriptions stand at even places and patterns at odd ones, hence the start at 1 and the step
  // of two: "Text|*.txt;*.csv" gives ".txt" and ".csv".
  for (qsizetype i = 1; i < parts.size(); i += 2) {
    for (const QString& pattern : parts[i].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      const QString p = pattern.trimmed();
      // A bare "*." is passed over: it would give ".", which every non-empty extension contains,
      // and CheckPortEntry would then accept them all.
      if (p.startsWith(QLatin1String("*.")) && p.size() > 2) extensions.append(p.mid(1));
    }
  }
  return extensions;
}

// The result is false in every case, so a check can show the error, name the box and leave in one
// return statement.
bool Refuse(Prompter& prompter, const QString& message, ExportField field, ExportField& focus) {
  prompter.MsgBox(message, MsgKind::Error, MsgButtons::Ok);
  focus = field;
  return false;
}

}  // namespace

QString FindFileInFolder(const QString& folder, const QString& name) {
  const QString exact = folder + name;
  // exists() is also true for a folder of that name, so HoldsFile still puts the result through
  // IsExistingFile.
  if (QFileInfo::exists(exact)) return exact;
  // QDir leaves hidden files out unless asked for them. A match is returned in the spelling the
  // disk has, which a case-sensitive file system needs to open it.
  const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Hidden);
  for (const QString& entry : entries)
    if (entry.compare(name, Qt::CaseInsensitive) == 0) return folder + entry;
  return QString();
}

bool IsRowColumnMode(const PortFileInfo& info) {
  return info.ForRead == 1 &&
         (SameExtension(info.DefaultExt, ".xls") || SameExtension(info.DefaultExt, ".xlsx"));
}

bool IsReturnPartMode(const PortFileInfo& info) {
  return info.ForRead == 1 && SameExtension(info.DefaultExt, ".agh");
}

bool IsFolderMode(const PortFileInfo& info) { return info.Option == kPortFolderMode; }

bool IsFolderPickMode(const PortFileInfo& info) {
  return IsFolderMode(info) &&
         (SameExtension(info.DefaultExt, ".txt") || SameExtension(info.DefaultExt, ".dbf"));
}

bool IsTextExtension(const QString& extension) { return SameExtension(extension, ".txt"); }

std::optional<QString> CheckPortEntry(const PortFileInfo& info, const QString& text) {
  // The text is taken untrimmed here, since the pair's names are appended straight to it.
  if (IsFolderPickMode(info)) {
    // The folder as the picker leaves it, ending with its separator.
    if (text.isEmpty() || !QFileInfo(text).isDir()) {
      return QStringLiteral("指定的目录不存在！");
    }
    // Both halves must be there: with ".dbf" these are Head.dbf and then Data.dbf, and the message
    // names the first one missing.
    for (const char* part : {"Head", "Data"}) {
      if (!HoldsFile(text, QLatin1String(part) + info.DefaultExt)) {
        return QStringLiteral("指定的目录下不存在%1%2文件！")
            .arg(QLatin1String(part), info.DefaultExt);
      }
    }
    return std::nullopt;
  }
  const QString name = TrimText(text);
  if (name.isEmpty()) return QStringLiteral("请输入文件！");
  // A plain export may name a new file; an import, or the summary file of a pair, must already
  // exist.
  if ((info.ForRead != 0 || IsFolderMode(info)) && !IsExistingFile(name)) {
    return QStringLiteral("文件 %1 不存在！").arg(name);
  }
  // Exact and by containment, so ".xls" also accepts ".xlsx"; another extension the filter
  // offers is as good (a text import takes ".csv" files too).
  const QString extension = ExtensionOf(name);
  bool offered = extension.contains(info.DefaultExt);
  for (const QString& other : FilterExtensions(info.Filter))
    offered = offered || extension.contains(other);
  if (!offered) {
    return QStringLiteral("文件扩展名应该为: %1！").arg(info.DefaultExt);
  }
  return std::nullopt;
}

std::optional<uint8_t> RowColumnValue(const QString& text) {
  bool ok = false;
  const int value = TrimText(text).toInt(&ok);
  // Empty text and "1.5" leave ok false. The range is tested before the cast, so 257 is refused
  // instead of wrapping round to 1.
  if (!ok || value < 1 || value > 10) return std::nullopt;
  return static_cast<uint8_t>(value);
}

QString RowColumnRangeMessage() { return QStringLiteral("数值必须在1到10之间."); }

std::optional<QString> ReplaceRefusal(const QString& path) {
  const QFileInfo target(path);
  if (!target.exists()) return std::nullopt;
  // A folder is turned away before SafeSave is asked, with the system's own words for a directory.
  if (target.isDir()) return qt_error_string(EISDIR);
  // A pipe, a device or a socket is never replaced by a file.
  if (std::optional<QString> why = SafeSave::Refusal(path)) return why;
  // The new file is completed beside the old one and renamed over it, which needs the folder.
  const QString folder = target.absolutePath();
#ifdef Q_OS_UNIX
  // Only the folder's write permission is asked, since a rename changes the folder and not the old
  // file. errno has to be read before another call can change it.
  if (::access(QFile::encodeName(folder).constData(), W_OK) != 0) return qt_error_string(errno);
#else
  // Here the old file must be writable too, so a read-only target is refused even in a writable
  // folder.
  if (!QFileInfo(folder).isWritable() || !target.isWritable()) return qt_error_string(EACCES);
#endif
  return std::nullopt;
}

QString PlatformSeparator() { return QString(QDir::separator()); }

QString CompleteFolderText(const QString& text) {
  QString folder = TrimText(text);
  // Without this an empty box would become the separator alone, which is the root folder on Unix,
  // and CheckReturnExport could not tell that nothing was entered.
  if (folder.isEmpty()) return folder;
  bool ends = folder.endsWith(PlatformSeparator());
#ifdef Q_OS_WIN
  // Windows accepts both slashes, so "C:/data/" does not get a second separator.
  ends = ends || folder.endsWith(QLatin1Char('/'));
#endif
  if (!ends) folder += PlatformSeparator();
  return folder;
}

QString CompleteExportFileName(const QString& text, const QString& extension) {
  QString name = TrimText(text);
  if (!name.isEmpty() && ExtensionOf(name).compare(extension, Qt::CaseInsensitive) != 0) {
    name += extension;
  }
  return name;
}

bool IsFullFolder(const QString& folder) {
#ifdef Q_OS_WIN
  // A network path has no drive letter, so it is recognised by its two leading separators before
  // the drive is looked for.
  if (folder.startsWith(QLatin1String("\\\\")) || folder.startsWith(QLatin1String("//"))) {
    return true;
  }
  return folder.size() >= 2 && folder[1] == QLatin1Char(':') && folder[0].isLetter();
#else
  return QDir::isAbsolutePath(folder);
#endif
}

bool CheckReturnExport(const ReturnExportEntry& entry, const ReturnExportFileInfo& info,
                       Prompter& prompter, ExportField& focus) {
  // Set first so that a 否 to the overwrite question, which names no box, leaves None behind.
  focus = ExportField::None;
  const QString folder = CompleteFolderText(entry.Folder);
  if (folder.isEmpty()) {
    return Refuse(prompter, QStringLiteral("请输入目录！"), ExportField::Folder, focus);
  }
  if (!IsFullFolder(folder)) {
    return Refuse(prompter, QStringLiteral("请输入完整的目录！"), ExportField::Folder, focus);
  }
  // An answer goes beside the source pair it answers, so in this mode the folder must already hold
  // the summary file and is never created.
  if (info.FolderMode == kPortFolderMode) {
    if (!HoldsFile(folder, QStringLiteral("Quelm") + info.Extension)) {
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
    // mkpath makes missing parent folders as well. The new folder stays even when a later check
    // refuses the entry.
    if (!QDir().mkpath(folder)) {
      return Refuse(prompter, QStringLiteral("无法创建目录 \"%1\" ！").arg(folder),
                    ExportField::Folder, focus);
    }
  }
  // Gathered over both files, so that the overwrite question is asked at most once.
  bool anyExists = false;
  if (entry.Succ) {
    const QString name = TrimText(entry.SuccFile);
    // An empty name would leave just the folder in the existence test below, and that exists.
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
    // cleanPath has resolved "." and ".." by now, so "a.txt" and "./A.txt" count as one file. This
    // comes before the overwrite question, which would be pointless for names that are refused
    // anyway.
    return Refuse(prompter, QStringLiteral("成功记录文件和失败记录文件不能是同一个文件！"),
                  ExportField::FailFile, focus);
  }
  if (anyExists && prompter.MsgBox(QStringLiteral("是否覆盖已存在的文件？"), MsgKind::Question,
                                   MsgButtons::YesNo) != MsgResult::Yes) {
    return false;
  }
  // With neither part chosen anyExists is still false, so this point is reached without an
  // overwrite question.
  if (!entry.Succ && !entry.Fail) {
    return Refuse(prompter, QStringLiteral("请选择导出成功/失败文件！"), ExportField::None, focus);
  }
  return true;
}

PortFileInfo PortFileInfoFor(const PortCommand& command) {
  PortFileInfo info;
  info.Title = command.Title;
  info.Filter = command.Filter;
  info.DefaultExt = command.DefaultExtension;
  info.ForRead = command.Direction == PortDirection::Import ? 1 : 0;
  info.Option = command.FolderMode ? kPortFolderMode : 0;
  return info;
}

bool AsksForReturnFiles(const PortCommand& command, uint8_t documentKind) {
  return command.Direction == PortDirection::Export && documentKind == kPayrollReturn &&
         command.Takes(PortOption::FailedFile);
}

ReturnExportFileInfo ReturnExportFileInfoFor(const PortCommand& command, bool succeeded,
                                             bool failed) {
  ReturnExportFileInfo info;
  info.Title = command.Title;
  info.Extension = command.DefaultExtension;
  info.ExportSucc = succeeded;
  info.ExportFail = failed;
  // An answer beside its source pair writes what the pair holds; a plain return export
  // lets the person choose the tables.
  const bool answer = command.Takes(PortOption::SourcePair);
  info.ChooseTables = !answer;
  info.FolderMode = answer ? kPortFolderMode : 0;
  return info;
}

// An option the command does not take keeps the default of PortSettings, so a value left over in
// the dialog's record cannot reach the format.
PortSettings SettingsFrom(const PortCommand& command, const PortFileInfo& answer) {
  PortSettings settings;
  settings.FileName = answer.FileName;
  if (command.Takes(PortOption::ClearExisting)) settings.ClearExisting = answer.ClearData;
  if (command.Takes(PortOption::Separator)) {
    // A CSV file is read comma-separated unless another separator than the dialog's default,
    // the tab, was chosen.
    const bool csv = command.Direction == PortDirection::Import && IsCsvName(answer.FileName);
    // Importing list.csv with the tab gives a comma and with ";" keeps ";"; an export keeps the
    // tab.
    settings.Separator = csv && answer.Separator == '\t' ? ',' : answer.Separator;
  }
  // The record's initial 0 falls outside the range and leaves the default first row, 2, in force.
  if (command.Takes(PortOption::StartRow) && answer.StartRow >= 1 && answer.StartRow <= 10)
    settings.StartRow = answer.StartRow;
  if (command.Takes(PortOption::StartColumn) && answer.StartCol >= 1 && answer.StartCol <= 10)
    settings.StartColumn = answer.StartCol;
  if (command.Takes(PortOption::ReturnPart)) settings.ReturnPart = answer.Option;
  return settings;
}

// With only the failed part written, FileName stays empty and SecondFileName alone is set. Folder
// must end with its separator.
PortSettings SettingsFrom(const PortCommand& command, const ReturnExportFileInfo& answer) {
  PortSettings settings;
  if (answer.ExportSucc) settings.FileName = answer.Folder + answer.SuccFileName;
  if (answer.ExportFail) settings.SecondFileName = answer.Folder + answer.FailFileName;
  if (command.Takes(PortOption::Separator)) settings.Separator = answer.Separator;
  return settings;
}

}  // namespace ordal
