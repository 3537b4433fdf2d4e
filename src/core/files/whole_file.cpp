/*
 * Loads a file into memory in one go, turning each cause of failure into an OrdalError.
 */
#include "files/whole_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "files/file_error_text.h"
#include "text/ordal_error.h"

namespace ordal {

QByteArray ReadWholeFile(const QString& fileName, qint64 maxBytes) {
  const QString shown = QDir::toNativeSeparators(fileName);
  if (QFileInfo(fileName).isDir())
    throw OrdalError(QStringLiteral("无法打开文件 %1: 这是一个文件夹").arg(shown));
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) throw OrdalError(OpenFailureText(fileName));
  // Checked before readAll so an oversized file is not loaded; exactly maxBytes still passes.
  if (file.size() > maxBytes)
    throw OrdalError(QStringLiteral("文件 %1 太大（超过 %2 MB），不是可导入的文件.")
                         .arg(shown)
                         .arg(maxBytes >> 20));
  QByteArray content = file.readAll();
  // readAll returns no status of its own, so only error() tells a failed read from an empty file.
  if (file.error() != QFileDevice::NoError)
    throw OrdalError(QStringLiteral("无法读取文件 %1: %2").arg(shown, file.errorString()));
  return content;
}

}  // namespace ordal
