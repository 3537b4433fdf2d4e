/*
 * Builds the texts for failed opens and writes from a system error code, a Chinese phrase and the
 * system's own text.
 */
#include "files/file_error_text.h"

#include <QDir>

#include <cerrno>

namespace ordal {

namespace {

const char* phraseOf(int errorCode) {
  switch (errorCode) {
    case ENOSPC:
      return "磁盘空间不足";
#ifdef EDQUOT
    case EDQUOT:
      return "超出磁盘配额";
#endif
    case EFBIG:
      return "文件太大，超出了允许的大小";
    case EACCES:
    case EPERM:
      return "没有权限";
    case EROFS:
      return "文件系统只读";
    case EIO:
      return "磁盘读写错误";
    case ENOENT:
      // Fits writing, where a missing target is created and ENOENT points to its folder;
      // OpenFailureText words the reading case itself.
      return "文件夹不存在";
    case ENOTDIR:
      return "路径中有一项不是文件夹";
    case EISDIR:
      return "目标是一个文件夹";
    case ENAMETOOLONG:
      return "文件名太长";
#ifdef ELOOP
    case ELOOP:
      return "符号链接的层次太多";
#endif
    case EMFILE:
    case ENFILE:
      return "打开的文件太多";
    case EBUSY:
    case ETXTBSY:
      return "文件正在使用";
    default:
      // No phrase: FileErrorCause then gives the system's text alone.
      return nullptr;
  }
}

}  // namespace

QString FileErrorCause(int errorCode) {
  QString system = qt_error_string(errorCode);
  const char* phrase = phraseOf(errorCode);
  if (!phrase) return system;
  return QStringLiteral("%1（%2）").arg(QString::fromUtf8(phrase), system);
}

QString OpenFailureText(const QString& fileName) {
  // Read first, as the Qt calls below may change errno. For the same reason this must be called
  // right after the failed open.
  const int code = errno;
  const QString cause = code == ENOENT
                            ? QStringLiteral("文件不存在（%1）").arg(qt_error_string(code))
                            : FileErrorCause(code);
  // Both texts go in with one arg call, so a file name containing "%2" is not taken for a marker.
  return QStringLiteral("无法打开文件 %1: %2").arg(QDir::toNativeSeparators(fileName), cause);
}

QString WriteFailureText(const QString& fileName, const QString& cause) {
  return QStringLiteral("无法写入文件 %1: %2").arg(QDir::toNativeSeparators(fileName), cause);
}

}  // namespace ordal
