#pragma once

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

namespace ordal {

// One running copy per user and display. The first copy listens on a local socket that only
// its user can reach; a later copy hands the whole path of its file to it and ends.
class SingleInstance : public QObject {
  Q_OBJECT
 public:
  // serverName: a plain name (placed in the user's runtime folder when there is one) or a
  // full socket path.
  explicit SingleInstance(const QString& serverName, QObject* parent = nullptr);
  ~SingleInstance() override;

  // "HALDRIC_QUELMORDAL" with a hash of the user and the display; ORDAL_INSTANCE_NAME
  // replaces it (tests).
  static QString DefaultServerName();
  // Where the socket of a server name lives.
  static QString SocketPath(const QString& serverName);

  // Reaches a running copy of the same user and, when fileName is not empty, hands it over
  // (made absolute here: the running copy has another working folder). True when a running
  // copy was found: this copy should end.
  bool HandOver(const QString& fileName, int timeoutMs = 3000);

  enum class ListenResult { Listening, AnotherRuns, Failed };
  // Becomes the running copy. A socket left by a crashed copy is removed; a socket that
  // answers belongs to a copy that started at the same moment (hand over to it instead).
  ListenResult Listen();
  QString ErrorText() const;

  // The size a hand-over message may have; longer ones are dropped.
  static constexpr int kMaxMessageBytes = 64 * 1024;

 signals:
  void FileReceived(const QString& fileName);

 private:
  void acceptConnection();
  void readMessage(QLocalSocket* socket);

  QString path_;
  QLocalServer* server_ = nullptr;
};

// True when the peer of a connected local socket runs as this process's user. Always true
// where the platform cannot tell (the socket's permissions still hold).
bool PeerIsSameUser(const QLocalSocket& socket);

}  // namespace ordal
