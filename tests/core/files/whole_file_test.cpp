/*
 * Checks ReadWholeFile against real files in a temporary directory: a size equal to the bound is
 * accepted, one byte more throws OrdalError, and so does a path that cannot be opened.
 */
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "files/whole_file.h"
#include "text/ordal_error.h"

namespace ordal {
namespace {

// A file larger than the bound is refused before it is read, with the clerk's message.
TEST(WholeFile, ReadsUpToTheBoundAndRefusesBeyondIt) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString name = dir.filePath(QStringLiteral("in.txt"));
  QFile file(name);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray(4096, 'a'));
  // Closing flushes QFile's buffer, so the read by name below finds all 4096 bytes.
  file.close();
  EXPECT_EQ(ReadWholeFile(name, 4096).size(), 4096);
  try {
    ReadWholeFile(name, 4095);
    ADD_FAILURE() << "read beyond the bound";
  } catch (const OrdalError& e) {
    EXPECT_TRUE(e.message().contains(QStringLiteral("太大"))) << e.message().toStdString();
  }
  // A missing file and a directory must give the same message.
  for (const QString& bad : {dir.filePath(QStringLiteral("none.txt")), dir.path()}) {
    try {
      ReadWholeFile(bad);
      ADD_FAILURE() << bad.toStdString();
    } catch (const OrdalError& e) {
      EXPECT_TRUE(e.message().startsWith(QStringLiteral("无法打开文件")))
          << e.message().toStdString();
    }
  }
}

}  // namespace
}  // namespace ordal
