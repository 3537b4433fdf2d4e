// What the fuzz targets share: the scripted progress of the tests (emptied before every
// input), a program folder with the shipped settings and code tables, and
// inputs that stand for several files at once.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "config/app_paths.h"
#include "config/settings.h"
#include "feedback/progress.h"
#include "feedback/scripted_progress.h"
#include "records/code_tables.h"

namespace ordal::fuzz {

// One per target, made in LLVMFuzzerInitialize: a temporary folder as the configuration
// folder (with the shipped ordal.ini), the shipped code tables, and the scripted progress of the
// tests, which never cancels.
struct Environment {
  QTemporaryDir dir;
  ScriptedProgress progress;

  QString Path(const QString& name) const { return dir.filePath(name); }
  QString Folder() const { return dir.path() + QLatin1Char('/'); }
};

inline Environment& TheEnvironment() {
  static Environment env;
  return env;
}

// What the scripted progress recorded of the last input goes, so that millions of runs keep
// their memory flat; each target calls this first for every input.
inline void ForgetLastRun() {
  Environment& env = TheEnvironment();
  env.progress = ScriptedProgress();
}

inline Environment& Setup(int* argc, char*** argv) {
  static QCoreApplication app(*argc, *argv);
  Environment& env = TheEnvironment();
  if (!env.dir.isValid()) std::abort();
  AppPaths::SetConfigDirOverride(env.dir.path());
  if (!QFile::copy(QStringLiteral(ORDAL_SOURCE_DIR "/data/ordal.ini"),
                   env.Path(QStringLiteral("ordal.ini"))))
    std::abort();
  Settings::Reset();
  LoadCodeTablesFrom(QStringLiteral(ORDAL_SOURCE_DIR "/data/Param.ini"));
  return env;
}

// One input stands for several files: the parts are separated by this line, so that seeds
// can be written by hand and mutations can move bytes from one file into another.
inline const QByteArray& PartMarker() {
  static const QByteArray marker("\n==8<==\n");
  return marker;
}

// Exactly `count` parts; missing ones are empty, and the last one keeps any further markers.
inline QList<QByteArray> SplitParts(const uint8_t* data, size_t size, int count) {
  const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
  QList<QByteArray> parts;
  qsizetype from = 0;
  while (parts.size() < count - 1) {
    const qsizetype at = input.indexOf(PartMarker(), from);
    if (at < 0) break;
    parts.append(input.mid(from, at - from));
    from = at + PartMarker().size();
  }
  parts.append(input.mid(from));
  while (parts.size() < count) parts.append(QByteArray());
  return parts;
}

inline QByteArray JoinParts(const QList<QByteArray>& parts) { return parts.join(PartMarker()); }

inline void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
    std::abort();
}

inline QByteArray ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The seed folder named by ORDAL_FUZZ_WRITE_SEEDS, or empty: with it set, a target first
// writes a few valid inputs there, made by the program's own writers.
inline QString SeedFolder() {
  const char* seeds = std::getenv("ORDAL_FUZZ_WRITE_SEEDS");
  if (!seeds || !*seeds) return {};
  QString folder = QString::fromLocal8Bit(seeds);
  QDir().mkpath(folder);
  return folder;
}

}  // namespace ordal::fuzz
