#include "shell/single_instance.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <algorithm>

#include "shell/hand_over_frame.h"

#if defined(Q_OS_LINUX)
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>
#endif

namespace ordal {

namespace {

constexpr char kBlockName[] = "HALDRIC_QUELMORDAL";
constexpr char kAck = '\x06';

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

bool SingleInstance::HandOver(const QString& fileName, int timeoutMs) {
  QLocalSocket socket;
  socket.connectToServer(path_);
  if (!socket.waitForConnected(timeoutMs)) return false;
  if (!PeerIsSameUser(socket)) return false;  // someone else's socket: never talk to it
  const QString path = fileName.isEmpty() ? QString() : QFileInfo(fileName).absoluteFilePath();
  socket.write(HandOverFrame(path));
  socket.flush();
  // Wait until the running copy has the name, so that this copy may end.
  while (socket.state() == QLocalSocket::ConnectedState && socket.bytesAvailable() == 0) {
    if (!socket.waitForReadyRead(timeoutMs)) break;
  }
  socket.disconnectFromServer();
  return true;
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
    QTimer::singleShot(10000, socket, [socket] { socket->abort(); });  // a silent caller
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
  const QString& fileName = frame.fileName;
  socket->write(&kAck, 1);
  socket->flush();
  socket->disconnectFromServer();
  // A copy started without a file only asked whether this one runs.
  if (!fileName.isEmpty()) emit FileReceived(fileName);
}

}  // namespace ordal
