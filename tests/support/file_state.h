#pragma once

// What a test looks at after a save: a file's bytes and its permission bits.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/stat.h>

namespace ordal::testing {

inline QByteArray ContentOf(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return "<missing>";
  return f.readAll();
}

// The permission bits of the file itself (a link is not followed); 0 when there is none.
inline mode_t ModeOf(const QString& file) {
  struct stat st {};
  if (::lstat(QFile::encodeName(file).constData(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

}  // namespace ordal::testing
