#pragma once

#include <QByteArray>
#include <QString>

namespace ordal {

// The most a line-based import reads into memory: far beyond any real batch file (a million
// payroll lines take about 100 MB), well below what would exhaust the memory.
inline constexpr qint64 kMaxImportFileBytes = qint64(1) << 30;

// The whole content of a file to import. Throws OrdalError naming the file and the cause
// (missing, a folder, unreadable, larger than maxBytes).
QByteArray ReadWholeFile(const QString& fileName, qint64 maxBytes = kMaxImportFileBytes);

}  // namespace ordal
