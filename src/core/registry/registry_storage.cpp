#include "registry/registry_storage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "text/ordal_error.h"

namespace ordal {

namespace {

// Temporary names: the target's name, this infix and kSuffixLength letters or digits.
constexpr char kInfix[] = ".tmp.";
constexpr int kSuffixLength = 8;
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr mode_t kOwnerOnly = 0600;

[[noreturn]] void fail(const QString& name, int error) {
  throw OrdalError(QStringLiteral("%1: %2").arg(name, qt_error_string(error)));
}

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  void close() {
    ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// The file a save of `target` writes: a symbolic link is followed, anything else that is not a
// regular file is refused.
QString resolve(const QString& target) {
  QString path = target;
  struct stat st {};
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0) {
    if (errno == ENOENT) return path;
    fail(QFileInfo(path).fileName(), errno);
  }
  if (S_ISLNK(st.st_mode)) {
    const QFileInfo link(path);
    path = link.canonicalFilePath();
    if (path.isEmpty()) path = link.symLinkTarget();  // dangling: the file is made there
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) {
      if (errno == ENOENT) return path;
      fail(QFileInfo(path).fileName(), errno);
    }
  }
  if (!S_ISREG(st.st_mode))
    throw OrdalError(QStringLiteral("%1不是普通文件，无法写入").arg(QFileInfo(target).fileName()));
  return path;
}

QByteArray temporaryName(const QByteArray& name) {
  QByteArray result = name + kInfix;
  for (int i = 0; i < kSuffixLength; ++i)
    result.append(kAlphabet[QRandomGenerator::system()->bounded(int(sizeof(kAlphabet) - 1))]);
  return result;
}

bool isTemporaryName(const QString& entry, const QString& name) {
  const QString prefix = name + QLatin1String(kInfix);
  if (!entry.startsWith(prefix) || entry.size() != prefix.size() + kSuffixLength) return false;
  for (qsizetype i = prefix.size(); i < entry.size(); ++i)
    if (!entry[i].isLetterOrNumber() || entry[i].unicode() > 127) return false;
  return true;
}

bool writeAll(int fd, const QByteArray& bytes) {
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += n;
  }
  return true;
}

// An unnamed file in the folder (it vanishes with a killed process), else a named one.
int openTemporary(int dir, const QByteArray& name, QByteArray& named) {
  const int fd = ::openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, kOwnerOnly);
  if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
  for (int attempt = 0; attempt < 100; ++attempt) {
    named = temporaryName(name);
    const int created = ::openat(dir, named.constData(),
                                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kOwnerOnly);
    if (created >= 0 || errno != EEXIST) return created;
  }
  return -1;
}

// Gives the unnamed file a temporary name beside the target (a file cannot be linked over
// one); 0, else the cause.
int linkTemporary(int fd, int dir, const QByteArray& name, QByteArray& named) {
  const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
  int error = EEXIST;
  for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
    const QByteArray candidate = temporaryName(name);
    if (::linkat(AT_FDCWD, self.constData(), dir, candidate.constData(), AT_SYMLINK_FOLLOW) == 0 ||
        (errno == ENOENT && ::linkat(fd, "", dir, candidate.constData(), AT_EMPTY_PATH) == 0)) {
      named = candidate;
      return 0;
    }
    error = errno;
  }
  return error;
}

}  // namespace

void RegistryStorage::Replace(const QString& target, const QByteArray& bytes) {
  const QString path = resolve(target);
  const QFileInfo info(path);
  const QString shown = QFileInfo(target).fileName();
  const QByteArray name = QFile::encodeName(info.fileName());
  Fd dir(::open(QFile::encodeName(info.absolutePath()).constData(),
                O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0) fail(shown, errno);
  QByteArray named;
  Fd file(openTemporary(dir.get(), name, named));
  if (file.get() < 0) fail(shown, errno);
  auto abandon = [&](int error) {
    if (!named.isEmpty()) ::unlinkat(dir.get(), named.constData(), 0);
    fail(shown, error);
  };
  // The umask may have taken bits away; the registry's keys are the owner's alone.
  if (::fchmod(file.get(), kOwnerOnly) != 0 || !writeAll(file.get(), bytes) ||
      ::fsync(file.get()) != 0)
    abandon(errno);
  if (named.isEmpty()) {
    if (const int error = linkTemporary(file.get(), dir.get(), name, named)) abandon(error);
  }
  // Straight on: a kill between link and rename leaves the temporary file behind.
  if (::renameat(dir.get(), named.constData(), dir.get(), name.constData()) != 0) abandon(errno);
  // The file is in place and synced: what follows cannot fail the save any more.
  file.close();
  ::fsync(dir.get());
}

void RegistryStorage::RemoveLeftovers(const QString& target) {
  QString path;
  try {
    path = resolve(target);
  } catch (const OrdalError&) {
    return;  // the save itself reports it
  }
  const QFileInfo info(path);
  const QDir dir = info.absoluteDir();
  const QString name = info.fileName();
  const QStringList entries =
      dir.entryList({name + QLatin1String(kInfix) + QLatin1Char('*')},
                    QDir::Files | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot);
  for (const QString& entry : entries) {
    if (!isTemporaryName(entry, name)) continue;
    const QByteArray file = QFile::encodeName(dir.filePath(entry));
    struct stat st {};
    if (::lstat(file.constData(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(file.constData());
  }
}

}  // namespace ordal
