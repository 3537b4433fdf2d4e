// Saving through the real program: two at once, killed at random moments, on a full disk or
// under a file-size limit, and onto targets that are no regular file.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <iostream>
#include <thread>

#include "child_process.h"
#include "config/app_paths.h"
#include "config/settings.h"
#include "config_folder.h"
#include "datafiles/standard_format.h"
#include "file_state.h"
#include "files/safe_save.h"
#include "records/layouts.h"
#include "records/record_table.h"
#include "text/gbk.h"

namespace ordal {
namespace {

using testing::ContentOf;
using testing::ModeOf;
using testing::RunProgram;
using testing::StartProgram;
using testing::WaitFor;

std::string s(const QString& text) { return QFile::encodeName(text).toStdString(); }

bool exitedWith(int status, int code) { return WIFEXITED(status) && WEXITSTATUS(status) == code; }

class SaveCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(config.isValid());
    oldMask = ::umask(022);
  }
  void TearDown() override { ::umask(oldMask); }

  QString path(const QString& name) const { return dir.filePath(name); }
  QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }

  // A bank return file of `records` succeeded records whose names carry `tag`.
  QString writeReturn(const QString& file, int records, const char* tag) {
    RecordTable succ, fail;
    DefineHuiPanTable(succ, true);
    DefineHuiPanTable(fail, false);
    const QByteArray name = ToGbk(QString::fromUtf8(tag));
    for (int i = 0; i < records; ++i) {
      succ.Append();
      succ.SetAsText(0, name + QByteArray::number(i));
      succ.SetAsText(1, "62258801" + QByteArray::number(i).rightJustified(8, '0'));
      succ.SetAsText(2, QByteArray::number(i % 1000) + ".25");
      succ.SetAsText(3, "R" + QByteArray::number(i));
      succ.Post();
    }
    StandardFormat w;
    w.FileName = file;
    w.FileKind = kPayrollReturn;
    w.PrimaryTable = &succ;
    w.SecondaryTable = &fail;
    w.AgreementNo = "0755009";
    w.HeaderValues().AddLine("CnvNbr=0755009");
    w.Write();
    EXPECT_EQ(w.Status, kStatusOk) << w.FailMessage.toStdString();
    return file;
  }

  std::vector<std::string> cli(std::initializer_list<QString> args) const {
    std::vector<std::string> argv{ORDAL_CLI_PATH, "--config-dir", s(config.path())};
    for (const QString& a : args) argv.push_back(s(a));
    return argv;
  }
  std::vector<std::string> convert(const QString& from, const QString& to) const {
    return cli({QStringLiteral("convert"), from, to});
  }
  bool infoPasses(const QString& file) const {
    return exitedWith(RunProgram(cli({QStringLiteral("info"), file})), 0);
  }

  // The names in a folder that are not `expected`.
  static QStringList strays(const QString& folder, const QStringList& expected) {
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                               QDir::NoDotAndDotDot);
    for (const QString& e : expected) names.removeAll(e);
    return names;
  }

  QTemporaryDir dir;
  ConfigFolder config;
  mode_t oldMask = 022;
};

// Two programs saving to one target at once: the target is always one of the two complete
// files, and neither program reports success for a file that is not there.
TEST_F(SaveCliTest, TwoConvertsToOneTarget) {
  const QString a = writeReturn(path("a.agh"), 1000, "甲");
  const QString b = writeReturn(path("b.agh"), 1000, "乙");
  const QByteArray bytesA = ContentOf(a), bytesB = ContentOf(b);
  const QString target = path("t.agh");
  int complete = 0, lastA = 0;
  for (int round = 0; round < 50; ++round) {
    SCOPED_TRACE(round);
    // Every other round the target is new, so both race to create it.
    QFile::remove(target);
    if (round % 2 == 0) {
      ASSERT_TRUE(QFile::copy(a, target));
    }
    const pid_t first = StartProgram(convert(a, target));
    const pid_t second = StartProgram(convert(b, target));
    EXPECT_TRUE(exitedWith(WaitFor(first), 0));
    EXPECT_TRUE(exitedWith(WaitFor(second), 0));
    const QByteArray result = ContentOf(target);
    EXPECT_TRUE(result == bytesA || result == bytesB) << result.size() << " bytes";
    complete += result == bytesA || result == bytesB;
    lastA += result == bytesA;
    EXPECT_TRUE(infoPasses(target));
    EXPECT_EQ(strays(dir.path(), {"a.agh", "b.agh", "t.agh"}).join(' ').toStdString(), "");
  }
  std::cout << "complete targets: " << complete << " of 50 (" << lastA << " the first's)\n";
}

// kill -9 at random moments of a save: the target is the old or the new file, never a mix,
// with its mode. A file of the save's own may be left only in the instant between its naming
// and the rename; the next save in that folder removes it.
TEST_F(SaveCliTest, KilledSavesLeaveTheOldOrTheNewFile) {
  const QString older = writeReturn(path("old.agh"), 1000, "旧");
  const QString newer = writeReturn(path("new.agh"), 5000, "新");
  const QByteArray oldBytes = ContentOf(older), newBytes = ContentOf(newer);
  constexpr int kLanes = 4, kKills = 200;
  QStringList targets;
  for (int lane = 0; lane < kLanes; ++lane) {
    ASSERT_TRUE(QDir(dir.path()).mkdir(QString::number(lane)));
    targets << path(QStringLiteral("%1/t.agh").arg(lane));
  }
  // How long undisturbed saves take, start to end, as many at once as below.
  qint64 took = 0;
  for (int i = 0; i < 3; ++i) {
    pid_t pids[kLanes];
    QElapsedTimer timer;
    timer.start();
    for (int lane = 0; lane < kLanes; ++lane) {
      QFile::remove(targets[lane]);
      ASSERT_TRUE(QFile::copy(older, targets[lane]));
      pids[lane] = StartProgram(convert(newer, targets[lane]));
    }
    for (const pid_t pid : pids) ASSERT_TRUE(exitedWith(WaitFor(pid), 0));
    took = std::max(took, timer.nsecsElapsed() / 1000);
  }
  int kept = 0, replaced = 0, leftovers = 0;
  for (int round = 0; round < kKills / kLanes; ++round) {
    pid_t pids[kLanes];
    std::pair<qint64, int> kills[kLanes];
    QElapsedTimer timer;
    for (int lane = 0; lane < kLanes; ++lane) {
      QFile::remove(targets[lane]);
      ASSERT_TRUE(QFile::copy(older, targets[lane]));
      ::chmod(QFile::encodeName(targets[lane]).constData(), 0640);
    }
    timer.start();
    for (int lane = 0; lane < kLanes; ++lane) {
      pids[lane] = StartProgram(convert(newer, targets[lane]));
      kills[lane] = {qint64(QRandomGenerator::global()->bounded(double(took) * 1.1)), lane};
    }
    std::sort(std::begin(kills), std::end(kills));
    for (const auto& [at, lane] : kills) {
      const qint64 wait = at - timer.nsecsElapsed() / 1000;
      if (wait > 0) std::this_thread::sleep_for(std::chrono::microseconds(wait));
      ::kill(pids[lane], SIGKILL);
    }
    for (int lane = 0; lane < kLanes; ++lane) {
      WaitFor(pids[lane]);
      const QString& target = targets[lane];
      const QByteArray result = ContentOf(target);
      ASSERT_TRUE(result == oldBytes || result == newBytes)
          << "round " << round << ": " << result.size() << " bytes";
      (result == oldBytes ? kept : replaced) += 1;
      EXPECT_EQ(ModeOf(target), mode_t(0640));
      const QString folder = QFileInfo(target).path();
      for (const QString& name : strays(folder, {"t.agh"})) {
        // Owner-only while incomplete; with the target's mode only once it is the new file.
        ++leftovers;
        const QString file = folder + '/' + name;
        EXPECT_TRUE(name.startsWith(QLatin1String(".~ordal-"))) << name.toStdString();
        EXPECT_TRUE(ModeOf(file) == 0600 || (ModeOf(file) == 0640 && ContentOf(file) == newBytes))
            << name.toStdString() << " " << ModeOf(file);
      }
    }
  }
  // The next save in each folder sweeps whatever a killed one left.
  for (const QString& target : targets) {
    ASSERT_TRUE(exitedWith(RunProgram(convert(older, target)), 0));
    EXPECT_EQ(strays(QFileInfo(target).path(), {"t.agh"}).join(' ').toStdString(), "");
    EXPECT_EQ(ContentOf(target), oldBytes);
  }
  std::cout << kKills << " kills within " << took / 1000 << " ms of the start: " << kept << " old, "
            << replaced << " new, 0 mixed; " << leftovers
            << " files of the saves' own left until the next save\n";
}

// A full disk (a small file system of the test's own, where the system allows one) and a
// file-size limit: the program says why, exits 1 instead of being killed, and leaves the old
// file and nothing else.
TEST_F(SaveCliTest, FullDiskAndFileSizeLimitAreReportedWithTheirCause) {
  const QString source = writeReturn(path("big.agh"), 8000, "大");
  const QString small = path("small");
  ASSERT_TRUE(QDir(dir.path()).mkdir("small"));
  const QString target = small + "/t.agh";
  const auto full = testing::RunInChild(
      [&] { return testing::MountSmallFileSystem(s(small), 128L * 1024); },
      [&]() -> std::string {
        SafeSave::SaveBytes(target, "old content");
        std::string err;
        const int status = RunProgram(convert(source, target), &err);
        std::string report;
        if (!exitedWith(status, 1)) report += "status " + std::to_string(status) + "; ";
        const QString expected = QStringLiteral("无法写入文件 %1: 磁盘空间不足（%2）")
                                     .arg(target, qt_error_string(ENOSPC));
        if (QString::fromUtf8(err).trimmed() != expected) report += "message " + err + "; ";
        if (ContentOf(target) != "old content") report += "old file changed; ";
        const QStringList left = strays(small, {"t.agh"});
        if (!left.isEmpty()) report += "left " + left.join(' ').toStdString();
        return report;
      });
  if (full)
    EXPECT_EQ(*full, "");
  else
    std::cout << "no file system of the test's own here: the size limit alone\n";

  const QString limited = path("limited.agh");
  SafeSave::SaveBytes(limited, "old content");
  ::chmod(QFile::encodeName(limited).constData(), 0640);
  std::string err;
  const int status = RunProgram(convert(source, limited), &err, [] {
    std::signal(SIGXFSZ, SIG_DFL);  // as a shell leaves it: the program itself must ignore it
    const rlimit limit{rlim_t(100) * 1024, rlim_t(100) * 1024};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  });
  EXPECT_TRUE(exitedWith(status, 1)) << status;
  EXPECT_EQ(QString::fromUtf8(err).trimmed(),
            QStringLiteral("无法写入文件 %1: 文件太大，超出了允许的大小（%2）")
                .arg(limited, qt_error_string(EFBIG)));
  EXPECT_EQ(ContentOf(limited), "old content");
  EXPECT_EQ(ModeOf(limited), mode_t(0640));
  EXPECT_EQ(strays(dir.path(), {"big.agh", "limited.agh", "small"}).join(' ').toStdString(), "");
}

TEST_F(SaveCliTest, TargetsThatAreNoRegularFile) {
  const QString source = writeReturn(path("src.agh"), 10, "源");
  const QByteArray converted = ContentOf(source);
  ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipe.agh")).constData(), 0600), 0);
  ASSERT_TRUE(QDir(dir.path()).mkdir("folder.agh"));
  const bool device =
      ::mknod(QFile::encodeName(path("null.agh")).constData(), S_IFCHR | 0600, makedev(1, 3)) == 0;
  const struct {
    const char* name;
    const char* cause;
  } refused[] = {{"pipe.agh", "目标是一个命名管道，不是普通文件"},
                 {"folder.agh", "目标是一个文件夹，不是普通文件"},
                 {"null.agh", "目标是一个设备，不是普通文件"}};
  for (const auto& c : refused) {
    if (!device && QLatin1String(c.name) == QLatin1String("null.agh")) continue;
    SCOPED_TRACE(c.name);
    std::string err;
    EXPECT_TRUE(exitedWith(RunProgram(convert(source, path(c.name)), &err), 1));
    EXPECT_EQ(QString::fromUtf8(err).trimmed(),
              QStringLiteral("无法写入文件 %1: %2").arg(path(c.name), QString::fromUtf8(c.cause)));
  }
  struct stat st {};
  ASSERT_EQ(::lstat(QFile::encodeName(path("pipe.agh")).constData(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_TRUE(QDir(path("folder.agh")).isEmpty());
  if (device) {
    ASSERT_EQ(::lstat(QFile::encodeName(path("null.agh")).constData(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
  }

  // A symbolic link: the file it names gets the new content and keeps its mode.
  ASSERT_TRUE(QDir(dir.path()).mkdir("real"));
  const QString real = path("real/data.agh");
  SafeSave::SaveBytes(real, "old");
  ::chmod(QFile::encodeName(real).constData(), 0640);
  ASSERT_EQ(::symlink("real/data.agh", QFile::encodeName(path("link.agh")).constData()), 0);
  EXPECT_TRUE(exitedWith(RunProgram(convert(source, path("link.agh"))), 0));
  EXPECT_TRUE(QFileInfo(path("link.agh")).isSymLink());
  EXPECT_EQ(ContentOf(real), converted);
  EXPECT_EQ(ModeOf(real), mode_t(0640));
  EXPECT_EQ(strays(path("real"), {"data.agh"}).join(' ').toStdString(), "");
}

TEST_F(SaveCliTest, ModesAfterEachKindOfSave) {
  const QString source = writeReturn(path("src.agh"), 10, "源");
  const QString target = path("t.agh");
  ASSERT_TRUE(exitedWith(RunProgram(convert(source, target)), 0));
  EXPECT_EQ(ModeOf(target), mode_t(0600)) << "a new file, under umask 022";
  for (const mode_t mode : {mode_t(0644), mode_t(0640), mode_t(0604)}) {
    ::chmod(QFile::encodeName(target).constData(), mode);
    ASSERT_TRUE(exitedWith(RunProgram(convert(source, target)), 0));
    EXPECT_EQ(ModeOf(target), mode);
    EXPECT_EQ(ContentOf(target), ContentOf(source));
  }
}

}  // namespace
}  // namespace ordal
