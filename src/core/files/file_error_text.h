#pragma once

#include <QString>

namespace ordal {

// The cause of a failed file operation for the clerk: a Chinese phrase for the causes people
// meet (no space, file too large, no permission, read-only file system ...) followed by the
// system's own text, e.g. "磁盘空间不足（No space left on device）".
QString FileErrorCause(int errorCode);

// "无法打开文件 %1: %2" for a file that cannot be opened for reading, the cause taken from the
// last system error (a missing file reads "文件不存在").
QString OpenFailureText(const QString& fileName);

// "无法写入文件 %1: %2", the file as the person named it.
QString WriteFailureText(const QString& fileName, const QString& cause);

}  // namespace ordal
