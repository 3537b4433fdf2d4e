/*
 * Exercises SafeSave and SafeSaveGroup on real files in a temporary folder made afresh for each
 * test. A test puts files in place, saves over them or drops the save, and then compares content,
 * permission bits and often the full folder listing, so that a stray working file fails it too.
 * Errors are checked by their whole message or its telling part, taken from the OrdalError that a
 * save throws. Tests that need a mount, a hidden /proc or a process limit run their body in a
 * child, which reports an empty text for success and a description otherwise. Where the system
 * does not allow such a mount, the test is skipped.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "child_process.h"
#include "file_state.h"
#include "files/safe_save.h"
#include "files/safe_save_group.h"
#include "text/ordal_error.h"

namespace ordal {
namespace {

using testing::ContentOf;
using testing::ModeOf;
using testing::RunInChild;

// Throws when the text differs: for the reports of child processes.
void expectText(const char* what, const QByteArray& actual, const QByteArray& expected) {
  // Both texts are cut to 80 bytes, since a wrong file may hold many kilobytes. Texts that first
  // differ after byte 80 therefore look alike in the report.
  if (actual != expected)
    throw std::runtime_error(std::string(what) + ": " + actual.left(80).toStdString() +
                             " instead of " + expected.left(80).toStdString());
}

// The fixture fixes the umask, because it decides the mode of a newly created file and would
// otherwise vary with the shell that starts the tests. GoogleTest builds a new object for each
// test, so no test sees the files of another.
class SafeSaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failure here keeps the test body from running, but TearDown still runs.
    ASSERT_TRUE(dir.isValid());
    oldMask = ::umask(022);
  }
  // Also undoes the masks that a test sets itself, as the umask belongs to the whole process.
  void TearDown() override { ::umask(oldMask); }

  QString path(const QString& name) const { return dir.filePath(name); }
  // Decodes as Latin-1, so it suits plain ASCII names; other names need the QString overload.
  QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }
  // The mode is set by chmod after writing, because the umask does not filter chmod, an existing
  // file would keep its old mode on opening, and a mode such as 0444 must not get in the way of
  // the write.
  QString put(const QString& name, const QByteArray& bytes, mode_t mode = 0644) {
    QFile f(path(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    ::chmod(QFile::encodeName(path(name)).constData(), mode);
    return path(name);
  }
  // Everything in the folder, hidden names included.
  QStringList entries(const QString& folder = QString()) const {
    // QDir::System is what brings in pipes, sockets, devices and dangling links. Sorting by name
    // gives lists that can be compared directly, and puts a name starting with a dot before one
    // starting with a letter.
    return QDir(folder.isEmpty() ? dir.path() : folder)
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                   QDir::Name);
  }
  // Returns an empty text when the action succeeds, so a comparison with an expected message also
  // fails if nothing was thrown. Exceptions of other types pass through to the caller.
  static QString messageOf(const std::function<void()>& action) {
    try {
      action();
    } catch (const OrdalError& e) {
      return e.message();
    }
    return QString();
  }

  QTemporaryDir dir;
  // The starting value matters if SetUp stops before it has read the real mask: TearDown then sets
  // 022.
  mode_t oldMask = 022;
};

TEST_F(SafeSaveTest, NewFileIsOwnerOnlyWhateverTheUmask) {
  // Mask 0 would let an ordinary creation give group and others access, so that round shows that
  // the mode does not rest on the umask.
  for (const mode_t mask : {mode_t(0), mode_t(022), mode_t(077)}) {
    SCOPED_TRACE(mask);
    ::umask(mask);
    // The mask is printed in decimal, so octal 022 gives new18.agf and 077 gives new63.agf, the
    // names listed at the end.
    const QString target = path(QStringLiteral("new%1.agf").arg(mask));
    SafeSave::SaveBytes(target, "content");
    EXPECT_EQ(ContentOf(target), "content");
    EXPECT_EQ(ModeOf(target), mode_t(0600));
  }
  EXPECT_EQ(entries(), QStringList({"new0.agf", "new18.agf", "new63.agf"}));
}

TEST_F(SafeSaveTest, ReplacedFileKeepsItsMode) {
  // With 0444 the target itself is not writable, yet it is replaced and stays read-only. The chmod
  // to 0600 that ends each round lets put open the file again for an ordinary user, whatever the
  // order of the modes.
  for (const mode_t mode : {mode_t(0644), mode_t(0640), mode_t(0600), mode_t(0444)}) {
    SCOPED_TRACE(mode);
    const QString target = put("t.txt", "old", mode);
    SafeSave::SaveBytes(target, "new content");
    EXPECT_EQ(ContentOf(target), "new content");
    EXPECT_EQ(ModeOf(target), mode);
    ::chmod(QFile::encodeName(target).constData(), 0600);
  }
  EXPECT_EQ(entries(), QStringList{"t.txt"});
}

// A file that holds secrets stops being readable by others with its next save, alone or in a
// group, and whatever a killed save of it leaves is its owner's only.
TEST_F(SafeSaveTest, OwnerOnlyFileDropsTheModeItReplaces) {
  for (const mode_t mode : {mode_t(0644), mode_t(0666), mode_t(0640), mode_t(0600)}) {
    SCOPED_TRACE(mode);
    // The round before left this file at 0600, so put has to give it the wider mode again.
    const QString alone = put("keys.dat", "old", mode);
    {
      SafeSave save(alone);
      save.SetOwnerOnly();
      save.Write("new keys");
      save.Commit();
    }
    EXPECT_EQ(ContentOf(alone), "new keys");
    EXPECT_EQ(ModeOf(alone), mode_t(0600));

    const QString member = put("keys.bak", "old", mode);
    SafeSaveGroup group;
    // The reference is used up before the next Add, so the test does not depend on how long it
    // stays valid.
    SafeSave& save = group.Add(member);
    save.SetOwnerOnly();
    save.Write("new copy");
    group.Add(put("plain.txt", "old", mode)).Write("new plain");
    group.Commit();
    EXPECT_EQ(ContentOf(member), "new copy");
    EXPECT_EQ(ModeOf(member), mode_t(0600));
    // Being owner-only belongs to one member: the plain file in the same group keeps the mode it
    // had.
    EXPECT_EQ(ModeOf(path("plain.txt")), mode);
  }
  EXPECT_EQ(entries(), QStringList({"keys.bak", "keys.dat", "plain.txt"}));
}

// Nothing of the new file has a name in the folder before it replaces the target, where the
// file system allows unnamed files; a dropped save leaves the target and nothing else.
TEST_F(SafeSaveTest, DroppedSaveLeavesTheTargetAndNothingElse) {
  const QString old = put("t.agf", "old content");
  {
    SafeSave save(old);
    save.Write(QByteArray(100000, 'x'));
    // Unnamed where the file system allows it (ext4, tmpfs ...); else only its owner's.
    for (const QString& name : entries()) {
      if (name == QLatin1String("t.agf")) continue;
      EXPECT_TRUE(name.startsWith(QLatin1String(".~ordal-"))) << name.toStdString();
      EXPECT_EQ(ModeOf(path(name)), mode_t(0600));
    }
  }
  EXPECT_EQ(ContentOf(old), "old content");
  {
    // This target does not exist yet, so dropping the save must leave no fresh.agf at all, not
    // even an empty one.
    SafeSave save(path("fresh.agf"));
    save.Write("never committed");
  }
  EXPECT_EQ(entries(), QStringList{"t.agf"});
}

TEST_F(SafeSaveTest, DeviceStreamsAndReadsBack) {
  const QString target = put("t.bin", "old");
  SafeSave save(target);
  QIODevice& device = save.Device();
  ASSERT_EQ(device.write("abc"), 3);
  ASSERT_EQ(device.write("defg"), 4);
  // Seven bytes are written, and going back to 0 reads them from the new file; the target still
  // holds its old content at that point.
  ASSERT_TRUE(device.seek(0));
  EXPECT_EQ(device.readAll(), "abcdefg");
  EXPECT_EQ(ContentOf(target), "old");
  // The read has moved the position to 7, so "h" lands behind "g". Written at position 0 it would
  // replace the "a".
  save.Write("h");  // after the read, at the end
  save.Commit();
  EXPECT_EQ(ContentOf(target), "abcdefgh");
}

// A library that opens its output itself (the workbook writer, the PDF printer).
TEST_F(SafeSaveTest, LibraryPathWritesTheNewFile) {
  const QString target = put("book.xlsx", "old workbook", 0640);
  SafeSave save(target);
  // Opening with "wb" truncates and writes through the path, so the path has to lead to the same
  // file that Commit later puts in place.
  FILE* out = std::fopen(QFile::encodeName(save.LibraryPath()).constData(), "wb");
  ASSERT_NE(out, nullptr);
  std::fputs("written by a library", out);
  // Closing flushes the stdio buffer. Without it the text could still be in memory when Commit
  // runs.
  std::fclose(out);
  EXPECT_EQ(ContentOf(target), "old workbook");
  save.Commit();
  EXPECT_EQ(ContentOf(target), "written by a library");
  EXPECT_EQ(ModeOf(target), mode_t(0640));
  EXPECT_EQ(entries(), QStringList{"book.xlsx"});
}

TEST_F(SafeSaveTest, SymbolicLinksAreFollowed) {
  ASSERT_TRUE(QDir(dir.path()).mkdir("real"));
  const QString real = put("real/data.agf", "old", 0640);
  struct Case {
    const char* link;
    // A relative text is resolved from the folder of the link, not from the working directory. The
    // chain case points to the link made in the first round, so the order of the cases matters.
    QByteArray to;  // as the link holds it
  } cases[] = {{"absolute.agf", QFile::encodeName(real)},
               {"relative.agf", "real/data.agf"},
               {"chain.agf", "absolute.agf"}};
  // The number changes the content in each round, so a save that never reached the real file
  // cannot pass on the content of the round before.
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    ASSERT_EQ(::symlink(c.to.constData(), QFile::encodeName(path(c.link)).constData()), 0);
    const QByteArray content = "new " + QByteArray::number(++n);
    SafeSave::SaveBytes(path(c.link), content);
    EXPECT_TRUE(QFileInfo(path(c.link)).isSymLink());
    EXPECT_EQ(ContentOf(real), content);
    EXPECT_EQ(ModeOf(real), mode_t(0640));
  }
  // The folder of the real file is checked as well, since a working file could be left there
  // instead of beside the link.
  EXPECT_EQ(entries(path("real")), QStringList{"data.agf"});

  // A link to a file not there yet creates that file.
  ASSERT_EQ(::symlink("real/later.agf", QFile::encodeName(path("dangling.agf")).constData()), 0);
  // The link's target is missing, so the save counts as a new file and gets 0600 rather than a
  // mode to keep.
  SafeSave::SaveBytes(path("dangling.agf"), "later");
  EXPECT_EQ(ContentOf(path("real/later.agf")), "later");
  EXPECT_EQ(ModeOf(path("real/later.agf")), mode_t(0600));

  // A loop is refused with the system's cause.
  ASSERT_EQ(::symlink("loop2", QFile::encodeName(path("loop1")).constData()), 0);
  ASSERT_EQ(::symlink("loop1", QFile::encodeName(path("loop2")).constData()), 0);
  const QString loop = messageOf([&] { SafeSave::SaveBytes(path("loop1"), "x"); });
  // The message names the path the caller gave, not a name met while following the links.
  EXPECT_TRUE(loop.startsWith(QStringLiteral("无法写入文件 ") + path("loop1")))
      << loop.toStdString();
  EXPECT_TRUE(loop.contains(QStringLiteral("符号链接的层次太多"))) << loop.toStdString();
}

TEST_F(SafeSaveTest, TargetsThatAreNoRegularFileAreRefused) {
  const QByteArray fifo = QFile::encodeName(path("pipe.agf"));
  // Opening a pipe for writing waits for a reader, and there is none here, so a save has to
  // recognise the pipe before any such open.
  ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
  ASSERT_TRUE(QDir(dir.path()).mkdir("folder.agf"));
  // A socket file.
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray socketPath = QFile::encodeName(path("sock.agf"));
  // sun_path is a short fixed array. The strict comparison leaves room for the closing zero byte,
  // which comes from the zeroed address.
  ASSERT_LT(size_t(socketPath.size()), sizeof address.sun_path);
  std::memcpy(address.sun_path, socketPath.constData(), size_t(socketPath.size()));
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // A device node of our own where the system allows it (root).
  const bool device =
      ::mknod(QFile::encodeName(path("null.agf")).constData(), S_IFCHR | 0600, makedev(1, 3)) == 0;
  // The refusal applies to what a link leads to: this one gets the same cause as the pipe itself.
  ASSERT_EQ(::symlink("pipe.agf", QFile::encodeName(path("to_pipe.agf")).constData()), 0);

  const struct {
    const char* name;
    const char* cause;
  } cases[] = {{"pipe.agf", "目标是一个命名管道，不是普通文件"},
               {"to_pipe.agf", "目标是一个命名管道，不是普通文件"},
               {"folder.agf", "目标是一个文件夹，不是普通文件"},
               {"sock.agf", "目标是一个套接字，不是普通文件"},
               {"null.agf", "目标是一个设备，不是普通文件"}};
  for (const auto& c : cases) {
    // Without the right to make device nodes, null.agf does not exist and would be saved as a new
    // file.
    if (!device && QLatin1String(c.name) == QLatin1String("null.agf")) continue;
    SCOPED_TRACE(c.name);
    const QString expected =
        QStringLiteral("无法写入文件 %1: %2").arg(path(c.name), QString::fromUtf8(c.cause));
    EXPECT_EQ(messageOf([&] { SafeSave::SaveBytes(path(c.name), "data"); }), expected);
    // Refusal gives the bare cause without throwing, while the thrown message puts the action and
    // the path before it.
    EXPECT_EQ(SafeSave::Refusal(path(c.name)), std::optional<QString>(QString::fromUtf8(c.cause)));
  }
  struct stat st {};
  // lstat looks at the entry itself, which shows that the refused save has not put a regular file
  // in its place.
  ASSERT_EQ(::lstat(fifo.constData(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_TRUE(QFileInfo(path("folder.agf")).isDir());
  EXPECT_TRUE(QDir(path("folder.agf")).isEmpty());
  if (device) {
    ASSERT_EQ(::lstat(QFile::encodeName(path("null.agf")).constData(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
  }
  // A regular file and a missing one are both acceptable targets. The listing below has plain.agf,
  // made here by put, but no missing.agf, so asking creates nothing.
  EXPECT_EQ(SafeSave::Refusal(put("plain.agf", "x")), std::nullopt);
  EXPECT_EQ(SafeSave::Refusal(path("missing.agf")), std::nullopt);
  ::close(sock);
  QStringList expected{"folder.agf", "pipe.agf", "plain.agf", "sock.agf", "to_pipe.agf"};
  // Position 1 lies between folder.agf and pipe.agf and keeps the expected list in name order.
  if (device) expected.insert(1, "null.agf");
  EXPECT_EQ(entries(), expected);
}

TEST_F(SafeSaveTest, MissingFolderNamesItsCause) {
  const QString target = path("no/such/folder/x.agf");
  const QString message = messageOf([&] { SafeSave::SaveBytes(target, "x"); });
  // The system's own text is asked for at run time, so the comparison holds in any locale.
  EXPECT_EQ(
      message,
      QStringLiteral("无法写入文件 %1: 文件夹不存在（%2）").arg(target, qt_error_string(ENOENT)));
}

// A file of ours that nobody holds was left by a killed save and goes with the next save in
// its folder; one that a running save holds, and anything not named like ours, stays.
TEST_F(SafeSaveTest, LeftoversOfKilledSavesAreSwept) {
  const QString stale = put(".~ordal-0123456789abcdef", "left by a killed save", 0600);
  const QString held = put(".~ordal-fedcba9876543210", "a save under way", 0600);
  // Near misses of the swept pattern, which is the prefix and 16 lowercase hex digits: too few
  // digits, a "g" at the end, another prefix, and capital letters.
  const QString others[] = {put(".~ordal-0123", "x"), put(".~ordal-0123456789abcdeg", "x"),
                            put("~t.agf", "x"), put(".~ordal-0123456789ABCDEF", "x")};
  const int holder = ::open(QFile::encodeName(held).constData(), O_RDONLY);
  // An flock belongs to one opening of the file, so this lock also holds against a save in the
  // same process that opens the file again.
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);
  SafeSave::SaveBytes(path("t.agf"), "new");
  EXPECT_FALSE(QFileInfo::exists(stale));
  EXPECT_EQ(ContentOf(held), "a save under way");
  for (const QString& other : others) EXPECT_TRUE(QFileInfo::exists(other)) << other.toStdString();
  ::close(holder);
  if (::geteuid() == 0) {  // another user's file is never ours to remove
    ASSERT_EQ(::chown(QFile::encodeName(held).constData(), 65534, 65534), 0);
    SafeSave::SaveBytes(path("t.agf"), "newer");
    EXPECT_TRUE(QFileInfo::exists(held));
  }
  SafeSave::SaveBytes(path("u.agf"), "u");
  // The lock went with the close, so for an ordinary user the last save sweeps the file. As root
  // it now has another owner and stays, hence the comparison with the user id.
  EXPECT_EQ(QFileInfo::exists(held), ::geteuid() == 0);
}

TEST_F(SafeSaveTest, GroupReplacesAllOrNothing) {
  const QString first = put("STK1.dbf", "old first", 0640);
  const QString second = put("STK2.dbf", "old second");
  {
    SafeSaveGroup group;  // dropped: both stay
    group.Add(first).Write("new first");
    group.Add(second).Write("new second");
  }
  EXPECT_EQ(ContentOf(first), "old first");
  EXPECT_EQ(ContentOf(second), "old second");

  {
    SafeSaveGroup group;
    group.Add(first).Write("new first");
    group.Add(path("STK3.dbf")).Write("new third");
    group.Commit();
  }
  EXPECT_EQ(ContentOf(first), "new first");
  EXPECT_EQ(ModeOf(first), mode_t(0640));
  EXPECT_EQ(ContentOf(path("STK3.dbf")), "new third");
  EXPECT_EQ(ModeOf(path("STK3.dbf")), mode_t(0600));

  // The second cannot replace its target (it has become a folder): the first gets its old
  // file back, and a new file that was put in place goes again.
  for (const bool firstIsNew : {false, true}) {
    SCOPED_TRACE(firstIsNew);
    const QString one = firstIsNew ? path("fresh.dbf") : first;
    // In the first round the target put in place before the failure is an existing file, in the
    // second a new one; undoing means restoring the one and removing the other.
    SafeSaveGroup group;
    group.Add(one).Write("newest first");
    group.Add(path("late.dbf")).Write("newest second");
    // The folder appears after Add, so the obstacle is first met in Commit, when the other member
    // may already be in place.
    ASSERT_TRUE(QDir(dir.path()).mkpath("late.dbf/inside"));
    const QString message = messageOf([&] { group.Commit(); });
    EXPECT_TRUE(message.startsWith(QStringLiteral("无法写入文件 ") + path("late.dbf")))
        << message.toStdString();
    EXPECT_EQ(QFileInfo::exists(path("fresh.dbf")), false);
    // Both rounds expect "new first" from the earlier commit; "newest first" here would mean that
    // the replacement was not undone.
    EXPECT_EQ(ContentOf(first), "new first");
    EXPECT_EQ(ModeOf(first), mode_t(0640));
    // The next round adds late.dbf again and needs it missing at that moment.
    ASSERT_TRUE(QDir(path("late.dbf")).removeRecursively());
  }
  EXPECT_EQ(entries(), QStringList({"STK1.dbf", "STK2.dbf", "STK3.dbf"}));

  // One file twice would keep only the second part.
  SafeSaveGroup twice;
  twice.Add(first);
  // The path is spelled with an extra "/./", so comparing the texts of the two paths would not
  // find the duplicate. It is refused at Add, before anything is written.
  const QString message = messageOf([&] { twice.Add(dir.path() + "/./STK1.dbf"); });
  EXPECT_TRUE(message.contains(QStringLiteral("同一个文件"))) << message.toStdString();
}

// The order a program killed between two replacements leaves: the folder's own record of
// which names were moved into it, and when.
TEST_F(SafeSaveTest, GroupReplacesInTheOrderOfAdding) {
  put("b.dat", "old b");
  // The two orders are each other's reverse, and a.dat is the new file in both. Sorting by name,
  // or treating new files first, would give a then b each time and fail the second round.
  for (const QStringList& order : {QStringList{"a.dat", "b.dat"}, QStringList{"b.dat", "a.dat"}}) {
    SCOPED_TRACE(order.join(' ').toStdString());
    QFile::remove(path("a.dat"));  // one new target, one replaced
    // Non-blocking, so that the read loop ends with an error once the events are used up instead
    // of waiting for more.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // IN_MOVED_TO reports names that arrive by a rename, so creating or writing a file adds
    // nothing. The watch has to stand before the commit, as earlier events are not delivered.
    ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(dir.path()).constData(), IN_MOVED_TO),
              0);
    SafeSaveGroup group;
    for (const QString& name : order) group.Add(path(name)).Write(name.toUtf8());
    group.Commit();
    QStringList moved;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;) {
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->len > 0) moved.append(QFile::decodeName(event->name));
        // Records vary in length: len counts the name with its zero padding. For "a.dat" that is
        // 16 bytes behind a header of 16, so the next record starts 32 bytes on.
        at += ssize_t(sizeof(inotify_event) + event->len);
      }
    }
    ::close(watch);
    EXPECT_EQ(moved.join(' ').toStdString(), order.join(' ').toStdString());
    for (const QString& name : order) EXPECT_EQ(ContentOf(path(name)), name.toUtf8());
  }
}

// A full disk and a read-only file system, on a small file system of the test's own.
TEST_F(SafeSaveTest, FullAndReadOnlyFileSystemsNameTheCause) {
  const std::string mount = QFile::encodeName(path("small")).toStdString();
  ASSERT_TRUE(QDir(dir.path()).mkdir("small"));
  const QString target = path("small/t.agf");
  // The first function prepares the file system, the second does the checks. The target is made
  // inside the second, because it has to lie on the mounted file system.
  const auto report = RunInChild(
      [&] { return testing::MountSmallFileSystem(mount, 64L * 1024); },
      [&]() -> std::string {
        SafeSave::SaveBytes(target, "old content");
        // 200 KiB cannot fit into the 64 KiB asked for, while the short first save does.
        const QString full =
            messageOf([&] { SafeSave::SaveBytes(target, QByteArray(qsizetype(200) * 1024, 'x')); });
        expectText("full", full.toUtf8(),
                   QStringLiteral("无法写入文件 %1: 磁盘空间不足（%2）")
                       .arg(target, qt_error_string(ENOSPC))
                       .toUtf8());
        expectText("old kept", ContentOf(target), "old content");
        // The partly written file must be gone as well, or it would go on using up the full disk.
        expectText("nothing else", entries(path("small")).join(' ').toUtf8(), "t.agf");
        if (!testing::RemountReadOnly(mount)) return "no remount";
        const QString readOnly = messageOf([&] { SafeSave::SaveBytes(target, "new"); });
        expectText("read-only", readOnly.toUtf8(),
                   QStringLiteral("无法写入文件 %1: 文件系统只读（%2）")
                       .arg(target, qt_error_string(EROFS))
                       .toUtf8());
        expectText("old kept", ContentOf(target), "old content");
        return "";
      });
  // No report is taken as a system that refuses the setup, which is different from a report with
  // text, a failed check.
  if (!report) GTEST_SKIP() << "this system lets the test mount no file system of its own";
  EXPECT_EQ(*report, "");
}

// Without /proc (a bare container) the new file cannot be named later: it has a name of its
// own from the start, owner-only, locked against the sweep and gone when the save is dropped.
TEST_F(SafeSaveTest, WithoutProcANamedFileServes) {
  const std::string mount = QFile::encodeName(path("small")).toStdString();
  ASSERT_TRUE(QDir(dir.path()).mkdir("small"));
  const QString folder = path("small");
  const QString target = folder + "/t.agf";
  const auto report = RunInChild(
      [&] {
        // The access check confirms that /proc is really out of reach after the unmount; otherwise
        // the ordinary way could be tested by mistake.
        return testing::MountSmallFileSystem(mount, 1 << 20) &&
               ::umount2("/proc", MNT_DETACH) == 0 && ::access("/proc/self/fd", F_OK) != 0;
      },
      [&]() -> std::string {
        SafeSave::SaveBytes(target, "old");
        ::chmod(QFile::encodeName(target).constData(), 0644);
        {
          SafeSave save(target);
          save.Write("dropped");
          // Listed while the save is open. The own file comes first because its name starts with a
          // dot, so names[0] is the working file and names[1] is t.agf.
          const QStringList names = entries(folder);
          if (names.size() != 2) return "while writing: " + names.join(' ').toStdString();
          const QString own = folder + '/' + names[0];
          if (!names[0].startsWith(QLatin1String(".~ordal-")) || ModeOf(own) != 0600)
            return "own file " + names[0].toStdString();
          // Another save in the folder leaves it alone: it is held.
          SafeSave::SaveBytes(folder + "/other.agf", "other");
          // Every save sweeps its folder, so the save of other.agf has just had the chance to
          // remove this file.
          if (!QFileInfo::exists(own)) return "swept while held";
          QFile::remove(folder + "/other.agf");
        }
        expectText("dropped", entries(folder).join(' ').toUtf8(), "t.agf");
        SafeSave save(target);
        FILE* out = std::fopen(QFile::encodeName(save.LibraryPath()).constData(), "wb");
        if (!out) return "no library path";
        std::fputs("new", out);
        std::fclose(out);
        save.Commit();
        expectText("saved", ContentOf(target), "new");
        // The target was set to 0644 after its first save, so a mode of 0600 here would mean that
        // it was treated as new. The report prints the mode in decimal, 384 for 0600.
        if (ModeOf(target) != 0644) return "mode " + std::to_string(ModeOf(target));
        expectText("nothing else", entries(folder).join(' ').toUtf8(), "t.agf");
        return "";
      });
  if (!report) GTEST_SKIP() << "this system lets the test hide no /proc";
  EXPECT_EQ(*report, "");
}

// A file-size limit fails the write with its cause, when the signal it raises is ignored as
// the programs do.
TEST_F(SafeSaveTest, FileSizeLimitNamesTheCause) {
  const QString target = put("t.agf", "old content", 0640);
  const auto report = RunInChild(
      [] {
        // By default this signal ends the process. Ignored, it lets the write return EFBIG, which
        // can then be reported.
        std::signal(SIGXFSZ, SIG_IGN);
        // The limit is 50 KiB and the loop offers 100 KiB in pieces of 1 KiB, so it is passed
        // about halfway. Limits and signal handling belong to a process, so setting them in the
        // child leaves the other tests alone.
        const rlimit limit{rlim_t(50) * 1024, rlim_t(50) * 1024};
        return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
      },
      [&]() -> std::string {
        // Write and Commit are both inside, so the test does not fix which of them reports the
        // failure.
        const QString message = messageOf([&] {
          SafeSave save(target);
          for (int i = 0; i < 100; ++i) save.Write(QByteArray(1024, 'x'));
          save.Commit();
        });
        expectText("limit", message.toUtf8(),
                   QStringLiteral("无法写入文件 %1: 文件太大，超出了允许的大小（%2）")
                       .arg(target, qt_error_string(EFBIG))
                       .toUtf8());
        expectText("old kept", ContentOf(target), "old content");
        return "";
      });
  // A missing report is a failure here and not a skip, because lowering one's own limit needs no
  // special rights.
  ASSERT_TRUE(report.has_value());
  EXPECT_EQ(*report, "");
  EXPECT_EQ(ModeOf(target), mode_t(0640));
  // Checked after the child has ended, so nothing of the broken save may outlast it.
  EXPECT_EQ(entries(), QStringList{"t.agf"});
}

}  // namespace
}  // namespace ordal
