#pragma once

// The text and file helpers tests share: Chinese literals as Qt text or GBK bytes, and a file's
// bytes in and out.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtGlobal>

#include "text/gbk.h"

namespace ordal {

inline QString u(const char* utf8) { return QString::fromUtf8(utf8); }
inline QByteArray g(const char* utf8) { return ToGbk(QString::fromUtf8(utf8)); }

// A missing file reads as "<missing>", so that a comparison shows it as such.
inline QByteArray readBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A test's own input that cannot be written leaves nothing to test: the program stops.
inline void writeBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
    qFatal("cannot write %s", qPrintable(path));
}

}  // namespace ordal
