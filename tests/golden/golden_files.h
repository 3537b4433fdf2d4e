#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include "text_bytes.h"

#include <optional>

namespace ordal::golden {

// The committed expected files, and the one switch that rewrites them from what the writers
// give today (ORDAL_GOLDEN_UPDATE=1; review the diff before committing it).
inline QString ExpectedPath(const QString& name) {
  return QStringLiteral(ORDAL_SOURCE_DIR "/tests/golden/expected/") + name;
}
inline QString InputPath(const QString& name) {
  return QStringLiteral(ORDAL_SOURCE_DIR "/tests/golden/input/") + name;
}
inline bool Updating() { return qEnvironmentVariableIntValue("ORDAL_GOLDEN_UPDATE") == 1; }

// Where two byte strings part, shown as the bytes around it in hex and as text.
inline std::string FirstDifference(const QByteArray& actual, const QByteArray& expected) {
  qsizetype at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  const qsizetype from = qMax<qsizetype>(0, at - 16);
  auto around = [&](const QByteArray& b) {
    QByteArray part = b.mid(from, 48);
    const std::string hex = part.toHex(' ').toStdString();
    for (char& c : part)
      if (c < 0x20 || c > 0x7e) c = '.';
    return hex + "\n      " + part.toStdString();
  };
  return "sizes " + std::to_string(actual.size()) + " (written) and " +
         std::to_string(expected.size()) + " (expected); first difference at byte " +
         std::to_string(at) + "\n  written  from byte " + std::to_string(from) + ": " +
         around(actual) + "\n  expected from byte " + std::to_string(from) + ": " +
         around(expected);
}

// The lines where two texts part, as a short unified listing.
inline std::string LineDifference(const QByteArray& actual, const QByteArray& expected) {
  const QList<QByteArray> a = actual.split('\n');
  const QList<QByteArray> e = expected.split('\n');
  std::string out;
  int shown = 0;
  for (qsizetype i = 0; i < qMax(a.size(), e.size()) && shown < 12; ++i) {
    const QByteArray al = i < a.size() ? a[i] : QByteArray("<none>");
    const QByteArray el = i < e.size() ? e[i] : QByteArray("<none>");
    if (al == el) continue;
    ++shown;
    out += "  line " + std::to_string(i + 1) + "\n    - " + el.toStdString() + "\n    + " +
           al.toStdString() + "\n";
  }
  return out;
}

// Compares `actual` with the expected file `name`, or rewrites the expected file when updating.
inline void ExpectGolden(const QString& name, const QByteArray& actual, bool text = false) {
  const QString path = ExpectedPath(name);
  if (Updating()) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    writeBytes(path, actual);
    return;
  }
  ASSERT_TRUE(QFileInfo::exists(path)) << "no expected file " << path.toStdString();
  const QByteArray expected = readBytes(path);
  if (actual == expected) return;
  ADD_FAILURE() << name.toStdString() << " differs from its expected file\n"
                << (text ? LineDifference(actual, expected) : FirstDifference(actual, expected));
}

// What the independent reader (tests/golden/review.py: OpenSSL, dbfread, openpyxl, pdftotext,
// Python) makes of a file, or nothing when the reader is missing (exit 77).
inline std::optional<QByteArray> Review(const QString& file, const QString& as = QString()) {
  QProcess p;
  QStringList args{QStringLiteral(ORDAL_SOURCE_DIR "/tests/golden/review.py"), file};
  if (!as.isEmpty()) args << as;
  p.start(QStringLiteral("/usr/bin/python3"), args);
  if (!p.waitForStarted(10000)) return std::nullopt;
  EXPECT_TRUE(p.waitForFinished(60000));
  if (p.exitCode() == 77) return std::nullopt;
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  return p.readAllStandardOutput();
}

}  // namespace ordal::golden
