// Changes of Config.dat by several programs at once: the lock, reading again under it, the
// backup, and saves killed at any moment. The other programs are real processes (fork) where
// the lock or a kill is the point, else a second registry object writing the same file.

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <set>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "config/settings.h"
#include "registry/agreement_editor.h"
#include "registry/agreement_registry.h"
#include "registry/registry_file.h"
#include "registry/registry_lock.h"
#include "registry/registry_transaction.h"
#include "registry_fixture.h"
#include "text/ordal_error.h"

namespace ordal {
namespace {

using namespace std::chrono_literals;
using testing::RegistryTest;

// Agreement i as every writer below makes it, i being the count before.
void AddNumbered(AgreementRegistry& list) {
  const QByteArray i = QByteArray::number(list.Count());
  AgreementItem& item = list.Add();
  item.Kind = kAgreementPayroll;
  item.Description = "d" + i;
  item.SetCurrent("K" + i, "k" + i);
}

// n when the agreements are exactly those AddNumbered makes for 0..n-1, else -1.
int NumberedCount(const std::vector<const AgreementItem*>& items) {
  for (size_t i = 0; i < items.size(); ++i) {
    const QByteArray n = QByteArray::number(qsizetype(i));
    const AgreementItem& item = *items[i];
    if (item.Kind != kAgreementPayroll || item.Description != "d" + n || item.Numbers.size() != 1 ||
        item.CurrentNumber() != "K" + n || item.CurrentKey() != "k" + n)
      return -1;
  }
  return int(items.size());
}

int NumberedCount(const AgreementRegistry& list) {
  std::vector<const AgreementItem*> items;
  items.reserve(size_t(list.Count()));
  for (int i = 0; i < list.Count(); ++i) items.push_back(&list.Items(i));
  return NumberedCount(items);
}

// The backup read as the registry reads Config.dat; -1 when it is missing or damaged.
int NumberedCountOfFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return -1;
  try {
    const RegistryContent content = ReadRegistry(file, Settings::RegistryKey());
    std::vector<const AgreementItem*> items;
    for (const AgreementItem& item : content.Items) items.push_back(&item);
    return NumberedCount(items);
  } catch (const OrdalError&) {
    return -1;
  }
}

mode_t ModeOf(const QString& path) {
  struct stat st {};
  return lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
}

int ThreadCount() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (QByteArray line; !(line = status.readLine()).isEmpty();)
    if (line.startsWith("Threads:")) return line.mid(8).trimmed().toInt();
  return -1;
}

// Another program: a child process running `body`, which ends when body returns.
pid_t Spawn(const std::function<void()>& body) {
  const pid_t pid = fork();
  if (pid == 0) {
    try {
      body();
    } catch (...) {
    }
    _exit(0);
  }
  return pid;
}

void KillAndReap(pid_t pid) {
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
}

class RegistryTransactionTest : public RegistryTest {
 protected:
  void SetUp() override {
    RegistryTest::SetUp();
    // fork() copies this thread only; a second one could hold a lock the child then needs.
    ASSERT_EQ(ThreadCount(), 1);
  }
  QString LockFile() const { return RegistryLock::FileName(); }
  QStringList Entries() const {
    return QDir(dir_.path())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  }
  QByteArray Saved(int count) {
    AgreementRegistry list;
    for (int i = 0; i < count; ++i) AddNumbered(list);
    list.Save();
    return ReadAll(ConfigDat());
  }
};

TEST_F(RegistryTransactionTest, LockOfALiveHolderIsRefusedInTimeAndTakenOverOnceItIsKilled) {
  const QByteArray before = Saved(1);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t holder = Spawn([&] {
    RegistryLock lock;
    if (write(ready[1], "x", 1) != 1) return;
    for (;;) pause();
  });
  ASSERT_GT(holder, 0);
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  close(ready[0]);
  close(ready[1]);
  EXPECT_EQ(ModeOf(LockFile()) & 0777, 0600u);

  AgreementRegistry list;
  try {
    RegistryTransaction change(list, 300ms);
    ADD_FAILURE() << "the lock of a live program was taken";
  } catch (const OrdalError& e) {
    const QString held = QStringLiteral("进程号%1").arg(holder);
    EXPECT_TRUE(e.message().startsWith(SaveFailureMessage(QString()))) << e.message().toStdString();
    EXPECT_TRUE(e.message().contains(QStringLiteral("正被另一个程序")))
        << e.message().toStdString();
    EXPECT_TRUE(e.message().contains(held)) << e.message().toStdString();
    EXPECT_TRUE(e.message().contains(LockFile())) << e.message().toStdString();
  }
  EXPECT_EQ(ReadAll(ConfigDat()), before);
  EXPECT_FALSE(list.Loaded);

  // Killed while holding it: the lock file stays, naming a process that no longer runs.
  KillAndReap(holder);
  ASSERT_TRUE(QFileInfo::exists(LockFile()));
  {
    RegistryTransaction change(list, 2000ms);
    EXPECT_EQ(NumberedCount(list), 1);
    AddNumbered(list);
    change.Commit();
  }
  EXPECT_FALSE(QFileInfo::exists(LockFile()));
  AgreementRegistry reread;
  reread.Load();
  EXPECT_EQ(NumberedCount(reread), 2);
}

TEST_F(RegistryTransactionTest, EmptyLockFileOfAProgramKilledWhileMakingItIsTakenOver) {
  WriteAll(LockFile(), QByteArray());
  QFile lock(LockFile());
  ASSERT_TRUE(lock.open(QIODevice::ReadWrite));
  ASSERT_TRUE(lock.setFileTime(QDateTime::currentDateTime().addSecs(-5),
                               QFileDevice::FileModificationTime));
  lock.close();
  AgreementRegistry list;
  RegistryTransaction change(list, 2000ms);
  AddNumbered(list);
  EXPECT_NO_THROW(change.Commit());
}

TEST_F(RegistryTransactionTest, LockThatCannotBeMadeGivesTheSystemsCause) {
  AppPaths::SetConfigDirOverride(dir_.filePath("missing"));
  AgreementRegistry list;
  try {
    RegistryTransaction change(list, 300ms);
    ADD_FAILURE() << "locked in a missing folder";
  } catch (const OrdalError& e) {
    EXPECT_EQ(e.message(),
              SaveFailureMessage(QStringLiteral("无法锁定配置文件Config.dat: 文件夹不存在（%1）")
                                     .arg(qt_error_string(ENOENT))));
  }
  EXPECT_FALSE(QFileInfo::exists(dir_.filePath("missing")));
}

TEST_F(RegistryTransactionTest, ReadsAgainOnlyWhatAnotherProgramSaved) {
  AgreementRegistry mine;
  mine.Load();
  AgreementRegistry other;  // another program, saving meanwhile
  other.Load();
  AddNumbered(other);
  other.Save();
  {
    RegistryTransaction change(mine);
    EXPECT_TRUE(change.Reread());
    ASSERT_EQ(NumberedCount(mine), 1);
    AddNumbered(mine);
    change.Commit();
  }
  AgreementRegistry disk;
  disk.Load();
  EXPECT_EQ(NumberedCount(disk), 2);

  // The file as this registry wrote it: what it holds in memory stays, saved or not.
  mine.Items(0).Description = "unsaved";
  {
    RegistryTransaction change(mine);
    EXPECT_FALSE(change.Reread());
    EXPECT_EQ(mine.Items(0).Description, "unsaved");
  }
  // Without Commit nothing is written.
  AgreementRegistry again;
  again.Load();
  EXPECT_EQ(NumberedCount(again), 2);
}

TEST_F(RegistryTransactionTest, EditorAppliesNothingOverAnotherProgramsSave) {
  Saved(1);
  AgreementRegistry registry;
  registry.Load();
  AgreementEditor editor(registry);
  ASSERT_FALSE(editor.Add(1, {"N1", "mine", "k", "k"}).has_value());
  ASSERT_FALSE(editor.Replace(1, 0, {"K0", "renamed", "k0", "k0"}).has_value());

  AgreementRegistry other;
  other.Load();
  AddNumbered(other);
  other.Save();
  const QByteArray theirs = ReadAll(ConfigDat());

  EXPECT_EQ(editor.ApplyChanges(), AgreementEditor::ApplyResult::ChangedElsewhere);
  EXPECT_EQ(ReadAll(ConfigDat()), theirs);
  // The registry now shows their state, none of the editor's changes.
  EXPECT_EQ(NumberedCount(registry), 2);
  EXPECT_FALSE(registry.HasNumber("N1"));

  // Entered again on their state, the change keeps theirs.
  AgreementEditor again(registry);
  ASSERT_FALSE(again.Add(1, {"N1", "mine", "k", "k"}).has_value());
  EXPECT_EQ(again.ApplyChanges(), AgreementEditor::ApplyResult::Saved);
  AgreementRegistry disk;
  disk.Load();
  EXPECT_EQ(disk.Count(), 3);
  EXPECT_TRUE(disk.HasNumber("K1"));
  EXPECT_EQ(disk.KeyOf("N1"), "k");
}

TEST_F(RegistryTransactionTest, OlderFormatIsConvertedOnceUnderTheLock) {
  const QByteArray older = testing::Bytes().Block("A=a").Get();
  WriteAll(ConfigDat(), older);
  AgreementRegistry first;
  first.Load();
  const QByteArray converted = ReadAll(ConfigDat());
  EXPECT_NE(converted, older);
  EXPECT_EQ(ReadAll(Path("Config.dat.bak")), older);
  // A second program finds the current format: it neither converts nor backs up again.
  AgreementRegistry second;
  second.Load();
  EXPECT_EQ(ReadAll(ConfigDat()), converted);
  EXPECT_EQ(ReadAll(Path("Config.dat.bak")), older);
  EXPECT_FALSE(QFileInfo::exists(LockFile()));
}

TEST_F(RegistryTransactionTest, NextSaveRemovesOnlyWhatKilledSavesLeft) {
  Saved(1);
  const QStringList leftovers = {".~ordal-0123456789abcdef", ".~ordal-00000000ffffffff"};
  const QStringList others = {".~ordal-keep", ".~ordal-0123456789abcdef0", "Config.dat.tmp",
                              "Other.dat"};
  for (const QStringList* names : {&leftovers, &others})
    for (const QString& name : *names) WriteAll(dir_.filePath(name), "x");
  Saved(2);
  for (const QString& name : leftovers) EXPECT_FALSE(QFileInfo::exists(dir_.filePath(name)));
  for (const QString& name : others) EXPECT_TRUE(QFileInfo::exists(dir_.filePath(name)));
}

TEST_F(RegistryTransactionTest, TargetsThatAreNotRegularFiles) {
  const QByteArray before = Saved(1);
  // A pipe in the backup's place: refused, left as it is, Config.dat unchanged.
  ASSERT_EQ(mkfifo(QFile::encodeName(Path("Config.dat.bak")).constData(), 0600), 0);
  AgreementRegistry list;
  list.Load();
  AddNumbered(list);
  try {
    list.Save();
    ADD_FAILURE() << "saved over a pipe";
  } catch (const OrdalError& e) {
    EXPECT_EQ(e.message(), SaveFailureMessage(QStringLiteral("无法写入文件 %1: "
                                                             "目标是一个命名管道，不是普通文件")
                                                  .arg(Path("Config.dat.bak"))));
  }
  EXPECT_TRUE(S_ISFIFO(ModeOf(Path("Config.dat.bak"))));
  EXPECT_EQ(ReadAll(ConfigDat()), before);
  QFile::remove(Path("Config.dat.bak"));

  // A pipe as Config.dat is refused at once instead of waiting for a writer.
  QFile::remove(ConfigDat());
  ASSERT_EQ(mkfifo(QFile::encodeName(ConfigDat()).constData(), 0600), 0);
  AgreementRegistry reader;
  EXPECT_THROW(reader.Load(), OrdalError);
  QFile::remove(ConfigDat());

  // A symbolic link is written through: the link stays, the file it names gets the registry.
  QTemporaryDir elsewhere;
  const QString real = elsewhere.filePath("real.dat");
  WriteAll(real, before);
  ASSERT_TRUE(QFile::link(real, ConfigDat()));
  list.Save();
  EXPECT_TRUE(S_ISLNK(ModeOf(ConfigDat())));
  AgreementRegistry through;
  through.Load();
  EXPECT_EQ(NumberedCount(through), 2);
  EXPECT_EQ(ModeOf(real) & 0777, 0600u);
  EXPECT_EQ(NumberedCountOfFile(Path("Config.dat.bak")), 1);
}

// Programs killed at random moments while they save again and again. After each kill
// Config.dat is the state before or after one save, never a mix; the backup is complete and
// one save behind or level; any temporary file left is owner-only and the next save removes it.
TEST_F(RegistryTransactionTest, SavesKilledAtRandomMomentsLeaveWholeFiles) {
  constexpr int kRuns = 200;
  Saved(1);
  Saved(2);  // from here on there is a backup
  std::random_device seed;
  const unsigned seedValue = seed();
  std::mt19937 random(seedValue);
  // A save syncs twice; when the disk is busy that can outlast the kill delay, so the delay
  // grows until saves complete between kills.
  int delayLimitUs = 15000;
  int previous = 2, level = 0, behind = 0;
  std::set<QString> leftovers;
  // The lock and its companions of a killed holder stay until the next program takes over.
  const std::set<QString> expected = {
      "Config.dat",      "Config.dat.bak",         "ordal.ini",
      "Config.dat.lock", "Config.dat.lock.rmlock", "Config.dat.lock.rmlock.rmlock"};
  for (int run = 0; run < kRuns || (previous == 2 && run < 4 * kRuns); ++run) {
    SCOPED_TRACE(::testing::Message() << "run " << run << ", seed " << seedValue);
    if (run > 0 && run % 50 == 0 && previous == 2) delayLimitUs *= 2;
    const pid_t saver = Spawn([] {
      for (;;) {
        try {
          AgreementRegistry registry;
          RegistryTransaction change(registry);
          AddNumbered(registry);
          change.Commit();
        } catch (const OrdalError&) {
        }
      }
    });
    ASSERT_GT(saver, 0);
    usleep(useconds_t(std::uniform_int_distribution<int>(0, delayLimitUs)(random)));
    KillAndReap(saver);

    AgreementRegistry main;
    ASSERT_NO_THROW(main.Load());
    const int count = NumberedCount(main);
    ASSERT_GE(count, previous);
    const int backup = NumberedCountOfFile(Path("Config.dat.bak"));
    ASSERT_TRUE(backup == count || backup == count - 1) << backup << " against " << count;
    (backup == count ? level : behind)++;
    EXPECT_EQ(ModeOf(ConfigDat()) & 0777, 0600u);
    EXPECT_EQ(ModeOf(Path("Config.dat.bak")) & 0777, 0600u);
    for (const QString& entry : Entries()) {
      if (expected.count(entry)) continue;
      EXPECT_TRUE(entry.startsWith(".~ordal-")) << entry.toStdString();
      EXPECT_EQ(ModeOf(dir_.filePath(entry)) & 0777, 0600u) << entry.toStdString();
      leftovers.insert(entry);
    }
    previous = count;
  }
  AgreementRegistry last;
  {
    RegistryTransaction change(last);
    AddNumbered(last);
    change.Commit();
  }
  EXPECT_EQ(Entries(), (QStringList{"Config.dat", "Config.dat.bak", "ordal.ini"}));
  // Kills landed between the two renames of a save, and saves completed between kills.
  std::printf(
      "%d kills: %d saves completed, backup level %d, one behind %d, temporary files "
      "left %d (removed by the next save), delays up to %d us\n",
      level + behind, previous - 2, level, behind, int(leftovers.size()), delayLimitUs);
  EXPECT_GT(previous, 2);
}

}  // namespace
}  // namespace ordal
