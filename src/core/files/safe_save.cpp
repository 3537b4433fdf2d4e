#include "files/safe_save.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRandomGenerator>

#include <cerrno>
#include <functional>
#include <utility>

#include "files/file_error_text.h"
#include "text/ordal_error.h"

#ifdef Q_OS_WIN
#include <QTemporaryFile>

#include <io.h>
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#endif

namespace ordal {

namespace {

// What the target is when it is not a regular file.
QString notRegularText(bool directory, bool pipe, bool device, bool socket) {
  if (directory) return QStringLiteral("目标是一个文件夹，不是普通文件");
  if (pipe) return QStringLiteral("目标是一个命名管道，不是普通文件");
  if (device) return QStringLiteral("目标是一个设备，不是普通文件");
  if (socket) return QStringLiteral("目标是一个套接字，不是普通文件");
  return QStringLiteral("目标不是普通文件");
}

}  // namespace

#ifndef Q_OS_WIN

namespace {

// The names this helper gives its own files in a target's folder: the new content before it
// replaces the target, and an old target kept while a group replaces its files.
constexpr char kPrefix[] = ".~ordal-";
constexpr int kRandomDigits = 16;

QByteArray randomName(const QByteArray& folder) {
  const QByteArray digits = QByteArray::number(QRandomGenerator::system()->generate64(), 16)
                                .rightJustified(kRandomDigits, '0');
  return folder + '/' + kPrefix + digits;
}

bool isOwnName(const char* name) {
  const size_t prefix = sizeof(kPrefix) - 1;
  if (qstrncmp(name, kPrefix, uint(prefix)) != 0) return false;
  const char* digits = name + prefix;
  int n = 0;
  for (; digits[n]; ++n) {
    const char c = digits[n];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return n == kRandomDigits;
}

QByteArray procPath(int fd) { return "/proc/self/fd/" + QByteArray::number(fd); }

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A file of ours is only ever named while its writer holds a lock on it; a named one nobody
// holds was left by a save that was killed, and goes.
void removeLeftovers(const QByteArray& folder) {
  DIR* dir = ::opendir(folder.constData());
  if (!dir) return;
  const int dirFd = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    if (!isOwnName(entry->d_name)) continue;
    const int fd =
        ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) continue;
    struct stat held {
    }, named{};
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(held, named))
      ::unlinkat(dirFd, entry->d_name, 0);
    ::close(fd);
  }
  ::closedir(dir);
}

// The new file's content, read and written at the device's position without a buffer.
class SaveDevice final : public QIODevice {
 public:
  SaveDevice(int fd, std::function<QString(int)> failure) : fd_(fd), failure_(std::move(failure)) {
    open(QIODevice::ReadWrite | QIODevice::Unbuffered);
  }
  bool isSequential() const override { return false; }
  qint64 size() const override {
    struct stat st {};
    return ::fstat(fd_, &st) == 0 ? qint64(st.st_size) : 0;
  }

 protected:
  qint64 readData(char* data, qint64 maxSize) override {
    for (;;) {
      const ssize_t n = ::pread(fd_, data, size_t(maxSize), off_t(pos()));
      if (n >= 0) return n;
      if (errno == EINTR) continue;
      setErrorString(failure_(errno));
      return -1;
    }
  }
  qint64 writeData(const char* data, qint64 length) override {
    qint64 done = 0;
    while (done < length) {
      const ssize_t n = ::pwrite(fd_, data + done, size_t(length - done), off_t(pos() + done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        setErrorString(failure_(n < 0 ? errno : ENOSPC));
        return -1;
      }
      done += n;
    }
    startWriteback(pos() + done);
    return done;
  }

 private:
  // The disk starts on what is written while the rest is still being made, so that the sync
  // before the rename waits for the last part only. Nothing depends on it: the sync decides.
  void startWriteback(qint64 end) {
#ifdef SYNC_FILE_RANGE_WRITE
    constexpr qint64 kWritebackBytes = qint64(8) << 20;
    if (end - writebackFrom_ < kWritebackBytes) return;
    if (end > writebackFrom_)
      (void)::sync_file_range(fd_, off_t(writebackFrom_), off_t(end - writebackFrom_),
                              SYNC_FILE_RANGE_WRITE);
    writebackFrom_ = end;
#else
    (void)end;
#endif
  }

  int fd_;
  std::function<QString(int)> failure_;
  qint64 writebackFrom_ = 0;
};

}  // namespace

struct SafeSave::Impl {
  QString given;
  QString fileName;  // the target with its links followed
  QByteArray path;   // fileName as the system takes it
  QByteArray folder;
  int fd = -1;          // the new file, locked for as long as it has a name of ours
  QByteArray tempPath;  // the new file's own name, once it has one
  bool existed = false;
  mode_t mode = 0600;
  bool ownerOnly = false;
  uid_t owner = 0;
  gid_t group = 0;
  int keptFd = -1;  // the old target, kept under a name of ours during a group's commit
  QByteArray keptPath;
  bool replaced = false;
  bool finished = false;
  std::unique_ptr<SaveDevice> device;

  [[noreturn]] void fail(int error) const {
    throw OrdalError(WriteFailureText(given, FileErrorCause(error)));
  }
  [[noreturn]] void failWith(const QString& cause) const {
    throw OrdalError(WriteFailureText(given, cause));
  }

  void followLinks();
  void inspectTarget();
  void create();
  void sync();
  void giveName();
  bool linkAsTarget();
  void keepOld();
  void replace();
  void putBack();
  void finish();
  void dropKept();
  ~Impl();
};

// Relative link texts are taken from the link's own folder, as the system does.
void SafeSave::Impl::followLinks() {
  QByteArray current = QFile::encodeName(given);
  for (int hops = 0;; ++hops) {
    struct stat st {};
    if (::lstat(current.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    if (hops == 40) fail(ELOOP);
    QByteArray link(PATH_MAX, '\0');
    const ssize_t n = ::readlink(current.constData(), link.data(), size_t(link.size()));
    if (n < 0) fail(errno);
    link.truncate(n);
    if (link.startsWith('/')) {
      current = link;
    } else {
      const qsizetype slash = current.lastIndexOf('/');
      current = slash < 0 ? link : current.left(slash + 1) + link;
    }
  }
  path = current;
  fileName = QFile::decodeName(path);
  const qsizetype slash = path.lastIndexOf('/');
  folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
}

void SafeSave::Impl::inspectTarget() {
  struct stat st {};
  if (::stat(path.constData(), &st) != 0) {
    if (errno != ENOENT) fail(errno);
    return;  // a new file
  }
  if (!S_ISREG(st.st_mode))
    failWith(notRegularText(S_ISDIR(st.st_mode), S_ISFIFO(st.st_mode),
                            S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode), S_ISSOCK(st.st_mode)));
  existed = true;
  mode = st.st_mode & 07777;
  owner = st.st_uid;
  group = st.st_gid;
}

void SafeSave::Impl::create() {
#ifdef O_TMPFILE
  fd = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) {
    ::flock(fd, LOCK_EX);  // before the file can have a name
    // Naming it later goes through /proc; without it (a bare container) a named file serves.
    if (::access(procPath(fd).constData(), F_OK) != 0) {
      ::close(fd);
      fd = -1;
    }
  } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
    fail(errno);
  }
#endif
  // A file system without unnamed files: a name of ours, created exclusively.
  for (int attempt = 0; fd < 0; ++attempt) {
    if (attempt == 100) fail(EEXIST);
    const QByteArray name = randomName(folder);
    const int candidate =
        ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (candidate < 0) {
      if (errno == EEXIST) continue;
      fail(errno);
    }
    // A leftover sweep in another program may have taken the name before the lock.
    struct stat held {
    }, named{};
    if (::flock(candidate, LOCK_EX) == 0 && ::fstat(candidate, &held) == 0 &&
        ::lstat(name.constData(), &named) == 0 && sameFile(held, named)) {
      fd = candidate;
      tempPath = name;
    } else {
      ::close(candidate);
    }
  }
  if (::fchmod(fd, 0600) != 0) fail(errno);  // whatever the umask
}

void SafeSave::Impl::sync() {
  if (device && device->isOpen()) device->close();
  if (::fsync(fd) != 0) fail(errno);
  if (existed) {
    struct stat st {};
    if (::fstat(fd, &st) == 0 && (st.st_uid != owner || st.st_gid != group)) {
      // Keeping the owner needs privileges; keeping the group works for its members.
      if (::fchown(fd, owner, group) != 0) (void)!::fchown(fd, uid_t(-1), group);
    }
  }
  // Complete and still unnamed (where the system has unnamed files): the new file takes the
  // old one's mode now, so that a kill after the rename cannot leave the target with another.
  if (::fchmod(fd, existed && !ownerOnly ? mode : 0600) != 0) fail(errno);
}

void SafeSave::Impl::giveName() {
  if (!tempPath.isEmpty()) return;
  const QByteArray source = procPath(fd);
  for (int attempt = 0;; ++attempt) {
    if (attempt == 100) fail(EEXIST);
    const QByteArray name = randomName(folder);
    if (::linkat(AT_FDCWD, source.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) ==
        0) {
      tempPath = name;
      return;
    }
    if (errno == EEXIST) continue;
#ifdef AT_EMPTY_PATH
    // Without /proc only a privileged program can name the file by its descriptor.
    if (::linkat(fd, "", AT_FDCWD, name.constData(), AT_EMPTY_PATH) == 0) {
      tempPath = name;
      return;
    }
#endif
    fail(errno);
  }
}

// A new target: the unnamed file takes the target's name directly, unless a file of that
// name has appeared since.
bool SafeSave::Impl::linkAsTarget() {
  if (existed || !tempPath.isEmpty()) return false;
  if (::linkat(AT_FDCWD, procPath(fd).constData(), AT_FDCWD, path.constData(), AT_SYMLINK_FOLLOW) ==
      0) {
    replaced = true;
    return true;
  }
  return false;
}

void SafeSave::Impl::keepOld() {
  if (!existed) return;
  const int old = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (old < 0) return;  // replaced without a way back
  struct stat st {};
  if (::flock(old, LOCK_EX | LOCK_NB) != 0 || ::fstat(old, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(old);
    return;
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    const QByteArray name = randomName(folder);
    if (::linkat(AT_FDCWD, procPath(old).constData(), AT_FDCWD, name.constData(),
                 AT_SYMLINK_FOLLOW) == 0) {
      keptFd = old;
      keptPath = name;
      return;
    }
    if (errno != EEXIST) break;
  }
  ::close(old);
}

void SafeSave::Impl::replace() {
  if (::rename(tempPath.constData(), path.constData()) != 0) fail(errno);
  tempPath.clear();
  replaced = true;
}

void SafeSave::Impl::putBack() {
  if (!replaced) return;
  if (!keptPath.isEmpty()) {
    if (::rename(keptPath.constData(), path.constData()) == 0) keptPath.clear();
  } else if (!existed) {
    struct stat ours {
    }, named{};
    if (::fstat(fd, &ours) == 0 && ::lstat(path.constData(), &named) == 0 && sameFile(ours, named))
      ::unlink(path.constData());
  }
  replaced = false;
}

void SafeSave::Impl::dropKept() {
  if (!keptPath.isEmpty()) ::unlink(keptPath.constData());
  keptPath.clear();
  if (keptFd >= 0) ::close(keptFd);
  keptFd = -1;
}

void SafeSave::Impl::finish() {
  dropKept();
  const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);  // the rename itself on the disk; not every file system can
    ::close(dirFd);
  }
  ::close(fd);
  fd = -1;
  finished = true;
}

SafeSave::Impl::~Impl() {
  device.reset();
  dropKept();
  if (!tempPath.isEmpty()) ::unlink(tempPath.constData());
  if (fd >= 0) ::close(fd);
}

SafeSave::SafeSave(const QString& target) : d(std::make_unique<Impl>()) {
  d->given = target;
  if (target.isEmpty()) d->fail(ENOENT);
  d->followLinks();
  d->inspectTarget();
  removeLeftovers(d->folder);
  d->create();
}

SafeSave::~SafeSave() = default;

QIODevice& SafeSave::Device() {
  if (!d->device) {
    Impl* impl = d.get();
    d->device = std::make_unique<SaveDevice>(
        d->fd, [impl](int error) { return WriteFailureText(impl->given, FileErrorCause(error)); });
  }
  return *d->device;
}

QString SafeSave::LibraryPath() {
  if (d->tempPath.isEmpty()) {
    const QByteArray proc = procPath(d->fd);
    if (::access(proc.constData(), W_OK) == 0) return QFile::decodeName(proc);
    d->giveName();
  }
  return QFile::decodeName(d->tempPath);
}

void SafeSave::Commit() {
  if (d->finished) return;
  d->sync();
  if (!d->linkAsTarget()) {
    d->giveName();
    d->replace();
  }
  d->finish();
}

std::optional<QString> SafeSave::Refusal(const QString& target) {
  struct stat st {};
  if (::stat(QFile::encodeName(target).constData(), &st) != 0 || S_ISREG(st.st_mode))
    return std::nullopt;
  return notRegularText(S_ISDIR(st.st_mode), S_ISFIFO(st.st_mode),
                        S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode), S_ISSOCK(st.st_mode));
}

#else  // Q_OS_WIN: a uniquely named file of the user's own beside the target, moved over it.

struct SafeSave::Impl {
  QString given;
  QString fileName;
  std::unique_ptr<QTemporaryFile> file;
  bool existed = false;
  QFile::Permissions permissions;
  bool ownerOnly = false;
  bool replaced = false;
  bool finished = false;
  QString keptPath;

  [[noreturn]] void failWith(const QString& cause) const {
    throw OrdalError(WriteFailureText(given, cause));
  }
  void sync() {
    if (!file->flush() || _commit(int(file->handle())) != 0) failWith(file->errorString());
    file->close();
  }
  void giveName() {}
  bool linkAsTarget() { return false; }
  void keepOld() {
    if (!existed) return;
    const QString name = fileName + QStringLiteral(".~ordal-old");
    if (QFile::copy(fileName, name)) keptPath = name;
  }
  void replace() {
    if (!MoveFileExW(
            reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(file->fileName()).utf16()),
            reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(fileName).utf16()),
            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      failWith(qt_error_string(int(GetLastError())));
    file->setAutoRemove(false);
    replaced = true;
    if (existed && !ownerOnly) QFile::setPermissions(fileName, permissions);
  }
  void putBack() {
    if (!replaced) return;
    if (!keptPath.isEmpty()) {
      QFile::remove(fileName);
      if (QFile::rename(keptPath, fileName)) keptPath.clear();
    } else if (!existed) {
      QFile::remove(fileName);
    }
    replaced = false;
  }
  void dropKept() {
    if (!keptPath.isEmpty()) QFile::remove(keptPath);
    keptPath.clear();
  }
  void finish() {
    dropKept();
    finished = true;
  }
  ~Impl() { dropKept(); }
};

SafeSave::SafeSave(const QString& target) : d(std::make_unique<Impl>()) {
  d->given = target;
  const QFileInfo info(target);
  d->fileName = info.isSymLink() ? info.symLinkTarget() : info.absoluteFilePath();
  const QFileInfo resolved(d->fileName);
  if (resolved.exists()) {
    if (!resolved.isFile()) d->failWith(notRegularText(resolved.isDir(), false, false, false));
    d->existed = true;
    d->permissions = QFile::permissions(d->fileName);
  }
  d->file = std::make_unique<QTemporaryFile>(resolved.absolutePath() +
                                             QStringLiteral("/.~ordal-XXXXXXXXXXXX"));
  if (!d->file->open()) d->failWith(d->file->errorString());
}

SafeSave::~SafeSave() = default;

QIODevice& SafeSave::Device() { return *d->file; }

QString SafeSave::LibraryPath() { return d->file->fileName(); }

void SafeSave::Commit() {
  if (d->finished) return;
  d->sync();
  d->replace();
  d->finish();
}

std::optional<QString> SafeSave::Refusal(const QString& target) {
  const QFileInfo info(target);
  if (!info.exists() || info.isFile()) return std::nullopt;
  return notRegularText(info.isDir(), false, false, false);
}

#endif

const QString& SafeSave::Target() const { return d->given; }

void SafeSave::SetOwnerOnly() { d->ownerOnly = true; }

const QString& SafeSave::FileName() const { return d->fileName; }

void SafeSave::Write(QByteArrayView bytes) {
  if (bytes.isEmpty()) return;
  QIODevice& device = Device();
  if (device.write(bytes.data(), bytes.size()) != bytes.size()) {
#ifdef Q_OS_WIN
    d->failWith(device.errorString());
#else
    throw OrdalError(device.errorString());
#endif
  }
}

void SafeSave::prepareInGroup() {
  d->sync();
  d->giveName();
}

void SafeSave::keepOld() { d->keepOld(); }

void SafeSave::replaceInGroup() { d->replace(); }

void SafeSave::putBack() { d->putBack(); }

void SafeSave::finishInGroup() { d->finish(); }

void SafeSave::SaveBytes(const QString& target, QByteArrayView bytes) {
  SafeSave save(target);
  save.Write(bytes);
  save.Commit();
}

}  // namespace ordal
