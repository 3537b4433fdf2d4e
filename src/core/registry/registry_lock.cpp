#include "registry/registry_lock.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>

#include "config/app_paths.h"
#include "text/ordal_error.h"

namespace ordal {

namespace {

// A lock older than this is taken over even when its holder seems alive: a lock file left
// empty by a program killed while making it names no holder, and one made on another
// computer cannot be checked. Far above the wait, so a live holder is never robbed in time.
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

// QLockFile's own waiting starts at a tenth of a second; two programs saving together would
// each wait that long for a lock held a few milliseconds. Returns false with errno kept.
bool lockWithin(QLockFile& file, std::chrono::milliseconds wait) {
  const QDeadlineTimer deadline(wait);
  int pause = kFirstPollMs;
  for (;;) {
    errno = 0;
    if (file.tryLock(0)) return true;
    if (file.error() != QLockFile::LockFailedError) return false;
    // QLockFile waits for such a file to age as far as any other. Removing it fails while a
    // live holder keeps its file lock on it.
    if (!file.getLockInfo(nullptr, nullptr, nullptr) &&
        QFileInfo(file.fileName()).lastModified().msecsTo(QDateTime::currentDateTime()) >
            kEmptyStaleMs &&
        file.removeStaleLockFile())
      continue;
    if (deadline.hasExpired()) return false;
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

QString TRegistryLock::FileName() {
  return AppPaths::ConfigFile(QStringLiteral("Config.dat.lock"));
}

TRegistryLock::TRegistryLock(std::chrono::milliseconds wait) : fileName_(FileName()) {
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
                         .arg(cause != 0 ? qt_error_string(cause) : QStringLiteral("未知错误")));
  }
  // It names this program and computer only, but new files here are the owner's alone.
  QFile::setPermissions(fileName_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  held.file = std::move(file);
  held.depth = 1;
}

TRegistryLock::~TRegistryLock() {
  auto it = heldLocks().find(fileName_);
  if (it == heldLocks().end() || --it->second.depth > 0) return;
  heldLocks().erase(it);  // the QLockFile removes the lock file
}

}  // namespace ordal
