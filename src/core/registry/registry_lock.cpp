#include "registry/registry_lock.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStringList>
#include <QSysInfo>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "config/app_paths.h"
#include "files/file_error_text.h"
#include "text/ordal_error.h"

namespace ordal {

namespace {

// A lock older than this is taken over even when its holder seems alive: one made on another
// computer cannot be checked, and the process it names may since be another copy of the same
// program. Far above the wait, so a live holder is never robbed in time.
constexpr std::chrono::milliseconds kStaleAfter{30000};
// Polling a held lock: a change takes milliseconds, so the first waits are short.
constexpr int kFirstPollMs = 2;
constexpr int kLongestPollMs = 50;
// A holder writes its name into the lock file the moment it has made it: a file still empty
// after this long was left by a program killed in between.
constexpr qint64 kEmptyStaleMs = 1000;

struct Held {
  std::unique_ptr<QLockFile> file;
  int depth = 0;
};

// Removes a lock file whose maker is gone: it names a process of this computer that no longer
// runs, or, still empty after a while, none at all (its maker was killed before writing its
// name). The file lock a live holder keeps on its lock file stops this. It is taken before the
// file is judged, and the name must still be that file's: another program may have removed it
// meanwhile and a third made a new lock under the name. QLockFile does the first kind itself,
// but under companion lock files that a kill leaves behind in turn, and waits for the second
// kind to age as far as any lock.
void removeIfAbandoned(const QString& name) {
  const QByteArray path = QFile::encodeName(name);
  const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st {
  }, named{};
  char text[1024];
  ssize_t size = -1;
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &st) == 0 &&
      ::stat(path.constData(), &named) == 0 && named.st_ino == st.st_ino &&
      named.st_dev == st.st_dev)
    size = ::read(fd, text, sizeof text);
  if (size >= 0) {
    // pid, program, computer, one a line
    const QList<QByteArray> lines = QByteArray(text, size).split('\n');
    bool ok = false;
    const qint64 pid = lines.value(0).toLongLong(&ok);
    const QString host = QString::fromUtf8(lines.value(2));
    bool gone = false;
    if (ok && pid > 0 && lines.size() > 3) {
      gone = (host.isEmpty() || host == QSysInfo::machineHostName()) &&
             ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
    } else if (size == 0) {
      const qint64 age = QDateTime::fromSecsSinceEpoch(st.st_mtim.tv_sec)
                             .addMSecs(st.st_mtim.tv_nsec / 1000000)
                             .msecsTo(QDateTime::currentDateTime());
      gone = age > kEmptyStaleMs;
    }
    if (gone) ::unlink(path.constData());
  }
  ::close(fd);
}

// The companions QLockFile makes beside the lock (Config.dat.lock.rmlock, and so on).
void removeAbandonedCompanions(const QString& lock) {
  const QFileInfo info(lock);
  const QStringList names = info.dir().entryList({info.fileName() + QStringLiteral(".rmlock*")},
                                                 QDir::Files | QDir::Hidden | QDir::NoSymLinks);
  for (const QString& name : names) removeIfAbandoned(info.dir().filePath(name));
}

// QLockFile's own waiting starts at a tenth of a second; two programs saving together would
// each wait that long for a lock held a few milliseconds. Returns false with errno kept.
bool lockWithin(QLockFile& file, std::chrono::milliseconds wait) {
  const QDeadlineTimer deadline(wait);
  int pause = kFirstPollMs;
  for (;;) {
    removeIfAbandoned(file.fileName());
    errno = 0;
    if (file.tryLock(0)) return true;
    if (file.error() != QLockFile::LockFailedError || deadline.hasExpired()) return false;
    QThread::msleep(ulong(std::min<qint64>(pause, std::max<qint64>(1, deadline.remainingTime()))));
    pause = std::min(pause * 2, kLongestPollMs);
  }
}

// The locks this thread holds, by file.
std::map<QString, Held>& heldLocks() {
  thread_local std::map<QString, Held> held;
  return held;
}

QString heldByMessage(const QLockFile& file) {
  qint64 pid = 0;
  QString host, app;
  QString holder = QStringLiteral("另一个程序");
  if (file.getLockInfo(&pid, &host, &app)) {
    QString details = app.isEmpty() ? QString() : app + QStringLiteral("，");
    if (!host.isEmpty() && host != QSysInfo::machineHostName())
      details += QStringLiteral("计算机%1，").arg(host);
    details += QStringLiteral("进程号%1").arg(pid);
    holder += QStringLiteral("（%1）").arg(details);
  }
  return QStringLiteral(
             "配置文件Config.dat正被%1使用，请稍后再试。如果该程序已经不在运行，请删除文件%2后"
             "再试。")
      .arg(holder, file.fileName());
}

}  // namespace

QString RegistryLock::FileName() { return AppPaths::ConfigFile(QStringLiteral("Config.dat.lock")); }

RegistryLock::RegistryLock(std::chrono::milliseconds wait) : fileName_(FileName()) {
  Held& held = heldLocks()[fileName_];
  if (held.depth > 0) {
    ++held.depth;
    return;
  }
  auto file = std::make_unique<QLockFile>(fileName_);
  file->setStaleLockTime(kStaleAfter);
  if (!lockWithin(*file, wait)) {
    const int cause = errno;
    heldLocks().erase(fileName_);
    if (file->error() == QLockFile::LockFailedError) throw OrdalError(heldByMessage(*file));
    throw OrdalError(QStringLiteral("无法锁定配置文件Config.dat: %1")
                         .arg(cause != 0 ? FileErrorCause(cause) : QStringLiteral("未知错误")));
  }
  // It names this program and computer only, but new files here are the owner's alone.
  QFile::setPermissions(fileName_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  // Companions left by a program killed while taking over a lock would stay for good.
  removeAbandonedCompanions(fileName_);
  held.file = std::move(file);
  held.depth = 1;
}

RegistryLock::~RegistryLock() {
  auto it = heldLocks().find(fileName_);
  if (it == heldLocks().end() || --it->second.depth > 0) return;
  heldLocks().erase(it);  // the QLockFile removes the lock file
}

}  // namespace ordal
