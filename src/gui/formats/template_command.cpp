/*
 * Copies the import template for a kind from the data folder to a file the person picks. The
 * target is asked for first, then its extension, the template and the target folder are checked,
 * and only then is anything written. An unknown kind or a cancel ends silently with false, while
 * the other failures and the success are told in a message.
 */
#include "formats/template_command.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

#include "datafiles/port_format.h"
#include "files/safe_save.h"
#include "porting/excel_format.h"
#include "porting/excel_template.h"
#include "text/ordal_error.h"
#include "widgets/file_filters.h"
#include "widgets/prompter.h"

namespace ordal {

namespace {

void tell(const QString& text, MsgKind kind) {
  CurrentPrompter().MsgBox(text, kind, MsgButtons::Ok);
}

}  // namespace

bool SaveImportTemplate(int kind, const QString& dataFolder) {
  const QString name = ImportTemplateFileName(kind);
  // An empty name means there is no template for this kind, so nothing is asked.
  if (name.isEmpty()) return false;
  const QString source = QDir(dataFolder).filePath(name);
  const std::optional<QString> chosen = CurrentPrompter().AskSaveFile(
      FilterEntryFor(ExcelFormat::Port().Filter(), QStringLiteral(".xlsx")),
      QDir::home().filePath(name));
  // A name of blanks only counts as a cancel.
  if (!chosen || chosen->trimmed().isEmpty()) return false;
  const QString& target = *chosen;
  const QString shown = QDir::toNativeSeparators(target);
  // The template is an .xlsx workbook; under an .xls name Excel would refuse to open it.
  if (!target.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive)) {
    tell(
        QStringLiteral("模板是 .xlsx 格式的工作簿，不能保存为 %1，请使用扩展名 .xlsx。").arg(shown),
        MsgKind::Error);
    return false;
  }
  if (!QFileInfo(source).isFile()) {
    tell(QStringLiteral("没有找到导入文件模板 %1，请重新安装本程序。")
             .arg(QDir::toNativeSeparators(source)),
         MsgKind::Error);
    return false;
  }
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly)) {
    tell(QStringLiteral("无法读取导入文件模板 %1。").arg(QDir::toNativeSeparators(source)),
         MsgKind::Error);
    return false;
  }
  const QByteArray content = in.readAll();
  // The folder is not created here: for "D:/a/t.xlsx", "D:/a" must already exist. Checking it
  // before the save gives the person this plain reason.
  if (!QFileInfo(QFileInfo(target).absolutePath()).isDir()) {
    tell(QStringLiteral("无法保存模板到 %1：文件夹不存在。").arg(shown), MsgKind::Error);
    return false;
  }
  try {
    // The chosen file is replaced only once the copy is complete.
    SafeSave::SaveBytes(target, content);
  } catch (const OrdalError& e) {
    // The save's own text names the file and the cause.
    tell(e.message(), MsgKind::Error);
    return false;
  }
  tell(QStringLiteral("模板已保存到 %1").arg(shown), MsgKind::Information);
  return true;
}

}  // namespace ordal
