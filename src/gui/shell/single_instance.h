#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QLocalServer;
class QLocalSocket;

namespace ordal {

// One running copy per user and display. The first copy listens on a local socket that only
// its user can reach; a later copy hands the whole path of its file to it and ends once the
// running copy took it. A running copy that is about to quit gives the file back instead,
// and the later copy carries on as the running copy.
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

  enum class HandOverResult {
    NoRunningCopy,  // nobody listens: this copy becomes the running one
    Taken,          // the running copy has the file: this copy ends
    GivenBack,      // the running copy quits: this copy carries on and opens the file
    Vanished,       // the running copy ended without an answer: this copy carries on
    Unanswered,     // connected, but no answer in time: this copy ends, as it always did
  };
  // Reaches a running copy of the same user and, when fileName is not empty, hands it over
  // (made absolute here: the running copy has another working folder). While the running
  // copy asks whether to quit, this waits for the answer however long it takes.
  HandOverResult HandOver(const QString& fileName, int timeoutMs = 3000);

  enum class ListenResult { Listening, AnotherRuns, Failed };
  // Becomes the running copy. A socket left by a crashed copy is removed; a socket that
  // answers belongs to a copy that started at the same moment (hand over to it instead).
  ListenResult Listen();
  QString ErrorText() const;

  // While the program asks whether to quit, hand-overs are held unanswered (their copies
  // wait); ReleaseHandOvers answers them: quitting gives each back and stops listening, so
  // that the waiting copy takes over; staying takes them (FileReceived) as usual.
  void HoldHandOvers();
  void ReleaseHandOvers(bool quitting);
  int HeldHandOvers() const { return static_cast<int>(held_.size()); }

  // The size a hand-over message may have; longer ones are dropped.
  static constexpr int kMaxMessageBytes = 64 * 1024;

 signals:
  void FileReceived(const QString& fileName);

 private:
  void acceptConnection();
  void readMessage(QLocalSocket* socket);
  void answer(QLocalSocket* socket, char reply);

  struct Held {
    QPointer<QLocalSocket> socket;
    QString fileName;
  };

  QString path_;
  QLocalServer* server_ = nullptr;
  bool holding_ = false;
  QList<Held> held_;
};

// True when the peer of a connected local socket runs as this process's user. Always true
// where the platform cannot tell (the socket's permissions still hold).
bool PeerIsSameUser(const QLocalSocket& socket);

}  // namespace ordal
