#include "shell/single_instance.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <algorithm>
#include <utility>

#include "shell/hand_over_frame.h"

#if defined(Q_OS_LINUX)
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>
#endif

namespace ordal {

namespace {

constexpr char kBlockName[] = "HALDRIC_QUELMORDAL";
// The running copy's one-byte answers to a hand-over.
constexpr char kTaken = '\x06';
constexpr char kWait = '\x16';       // asking whether to quit: the final answer follows
constexpr char kGivenBack = '\x15';  // quitting: the caller opens the file itself
constexpr char kSilentCaller[] = "silentCaller";

QString UserIdentity() {
#if defined(Q_OS_UNIX)
  return QString::number(::getuid());
#else
  const QString user = qEnvironmentVariable("USERNAME");
  return user.isEmpty() ? qEnvironmentVariable("USER") : user;
#endif
}

QString DisplayIdentity() {
  for (const char* name : {"WAYLAND_DISPLAY", "DISPLAY"}) {
    const QString value = qEnvironmentVariable(name);
    if (!value.isEmpty()) return QString::fromLatin1(name) + QLatin1Char('=') + value;
  }
  return qEnvironmentVariable("SESSIONNAME");  // Windows: the desktop session
}

}  // namespace

bool PeerIsSameUser(const QLocalSocket& socket) {
#if defined(Q_OS_LINUX)
  struct ucred cred {};
  socklen_t length = sizeof cred;
  const auto fd = static_cast<int>(socket.socketDescriptor());
  if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0) return false;
  return cred.uid == ::getuid();
#else
  Q_UNUSED(socket);
  return true;
#endif
}

SingleInstance::SingleInstance(const QString& serverName, QObject* parent)
    : QObject(parent), path_(SocketPath(serverName)) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::DefaultServerName() {
  const QString overridden = qEnvironmentVariable("ORDAL_INSTANCE_NAME");
  if (!overridden.isEmpty()) return overridden;
  const QByteArray who = (UserIdentity() + QLatin1Char('|') + DisplayIdentity()).toUtf8();
  const QByteArray hash = QCryptographicHash::hash(who, QCryptographicHash::Sha256).toHex();
  return QLatin1String(kBlockName) + QLatin1Char('-') + QString::fromLatin1(hash.left(16));
}

QString SingleInstance::SocketPath(const QString& serverName) {
  if (serverName.contains(QLatin1Char('/'))) return serverName;
#if defined(Q_OS_UNIX)
  // The runtime folder belongs to the user alone; the shared temporary folder does not.
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && QFileInfo(runtime).isDir() && QFileInfo(runtime).isWritable()) {
    return QDir(runtime).filePath(serverName);
  }
#endif
  return serverName;
}

SingleInstance::HandOverResult SingleInstance::HandOver(const QString& fileName, int timeoutMs) {
  QLocalSocket socket;
  socket.connectToServer(path_);
  if (!socket.waitForConnected(timeoutMs)) return HandOverResult::NoRunningCopy;
  if (!PeerIsSameUser(socket)) return HandOverResult::NoRunningCopy;  // never talk to it
  const QString path = fileName.isEmpty() ? QString() : QFileInfo(fileName).absoluteFilePath();
  socket.write(HandOverFrame(path));
  socket.flush();
  bool asked = false;  // the running copy said it asks the clerk: wait as long as that takes
  for (;;) {
    char reply = 0;
    while (socket.getChar(&reply)) {
      if (reply == kWait) {
        asked = true;
        continue;
      }
      socket.disconnectFromServer();
      return reply == kGivenBack ? HandOverResult::GivenBack : HandOverResult::Taken;
    }
    if (socket.state() != QLocalSocket::ConnectedState) return HandOverResult::Vanished;
    if (!socket.waitForReadyRead(asked ? -1 : timeoutMs) && socket.bytesAvailable() == 0) {
      if (socket.state() != QLocalSocket::ConnectedState) return HandOverResult::Vanished;
      socket.abort();
      return HandOverResult::Unanswered;
    }
  }
}

SingleInstance::ListenResult SingleInstance::Listen() {
  delete server_;
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(path_)) {
    if (server_->serverError() != QAbstractSocket::AddressInUseError) return ListenResult::Failed;
    QLocalSocket probe;
    probe.connectToServer(path_);
    if (probe.waitForConnected(500)) {
      probe.abort();
      return ListenResult::AnotherRuns;
    }
    // Nobody answers on it: a crashed copy left it behind.
    QLocalServer::removeServer(path_);
    if (!server_->listen(path_)) return ListenResult::Failed;
  }
  connect(server_, &QLocalServer::newConnection, this, &SingleInstance::acceptConnection);
  return ListenResult::Listening;
}

QString SingleInstance::ErrorText() const {
  return server_ != nullptr ? server_->errorString() : QString();
}

void SingleInstance::acceptConnection() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!PeerIsSameUser(*socket)) {
      socket->abort();
      continue;
    }
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readMessage(socket); });
    auto* silent = new QTimer(socket);
    silent->setObjectName(QLatin1String(kSilentCaller));
    silent->setSingleShot(true);
    connect(silent, &QTimer::timeout, socket, [socket] { socket->abort(); });
    silent->start(10000);
    if (socket->bytesAvailable() > 0) readMessage(socket);
  }
}

void SingleInstance::readMessage(QLocalSocket* socket) {
  const QByteArray received =
      socket->peek(std::min<qint64>(socket->bytesAvailable(), 4 + qint64(kMaxMessageBytes)));
  const HandOverRead frame = ReadHandOverFrame(received, kMaxMessageBytes);
  if (frame.state == HandOverRead::State::TooLong) {
    socket->abort();
    return;
  }
  if (frame.state == HandOverRead::State::Incomplete) return;
  socket->read(frame.consumed);
  disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
  if (QTimer* silent = socket->findChild<QTimer*>(QLatin1String(kSilentCaller))) silent->stop();
  if (holding_) {
    held_.append({socket, frame.fileName});
    socket->write(&kWait, 1);
    socket->flush();
    return;
  }
  answer(socket, kTaken);
  // A copy started without a file only asked whether this one runs.
  if (!frame.fileName.isEmpty()) emit FileReceived(frame.fileName);
}

void SingleInstance::answer(QLocalSocket* socket, char reply) {
  socket->write(&reply, 1);
  socket->flush();
  socket->disconnectFromServer();
}

void SingleInstance::HoldHandOvers() { holding_ = true; }

void SingleInstance::ReleaseHandOvers(bool quitting) {
  holding_ = false;
  const QList<Held> held = std::exchange(held_, {});
  if (quitting) {
    // Later copies find nobody listening and become the running copy themselves.
    if (server_ != nullptr) server_->close();
    for (const Held& h : held) {
      if (h.socket == nullptr) continue;
      answer(h.socket, kGivenBack);
      if (h.socket != nullptr && h.socket->state() != QLocalSocket::UnconnectedState)
        h.socket->waitForDisconnected(1000);  // the answer leaves before the program ends
    }
    return;
  }
  QStringList taken;
  for (const Held& h : held) {
    // A copy that gave up waiting opens its file itself: taking it too would open it twice.
    if (h.socket == nullptr || h.socket->state() != QLocalSocket::ConnectedState) continue;
    answer(h.socket, kTaken);
    if (!h.fileName.isEmpty()) taken.append(h.fileName);
  }
  // After the close that asked has ended, not inside it.
  QMetaObject::invokeMethod(
      this,
      [this, taken] {
        for (const QString& fileName : taken) emit FileReceived(fileName);
      },
      Qt::QueuedConnection);
}

}  // namespace ordal
