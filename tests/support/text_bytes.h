#pragma once

// The text and file helpers tests share: Chinese literals as Qt text or GBK bytes, and a file's
// bytes in and out.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include "text/gbk.h"

namespace ordal {

inline QString u(const char* utf8) { return QString::fromUtf8(utf8); }
inline QByteArray g(const char* utf8) { return ToGbk(QString::fromUtf8(utf8)); }

// A missing file reads as "<missing>", so that a comparison shows it as such.
inline QByteArray readBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

inline void writeBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  ASSERT_EQ(f.write(bytes), bytes.size()) << path.toStdString();
}

}  // namespace ordal
