#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>

#include "config/app_paths.h"
#include "config/settings.h"
#include "registry/agreement_registry.h"

namespace ordal::testing {

// A configuration folder of its own, with the shipped settings (the keys), for each test.
class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORDAL_SOURCE_DIR "/data/ordal.ini"), Path("ordal.ini")));
    AppPaths::SetConfigDirOverride(dir_.path());
    Settings::Reset();
  }
  void TearDown() override {
    AppPaths::SetConfigDirOverride(QString());
    Settings::Reset();
  }

 public:
  QString Path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
  QString ConfigDat() const { return Path("Config.dat"); }

  QByteArray ReadAll(const QString& file) const {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  void WriteAll(const QString& file, const QByteArray& bytes) const {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
  }

  QTemporaryDir dir_;
};

// Builds file bytes field by field, independently of the code under test.
class Bytes {
 public:
  Bytes& I32(int32_t v) {
    for (int i = 0; i < 4; ++i) bytes_.append(char((uint32_t(v) >> (8 * i)) & 0xFF));
    return *this;
  }
  Bytes& Raw(const QByteArray& b) {
    bytes_.append(b);
    return *this;
  }
  // A length-prefixed block of plain bytes.
  Bytes& Block(const QByteArray& b) { return I32(int32_t(b.size())).Raw(b); }
  const QByteArray& Get() const { return bytes_; }

 private:
  QByteArray bytes_;
};

}  // namespace ordal::testing
