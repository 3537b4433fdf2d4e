// The single running copy, with two real copies of the program, or this test as the running
// copy and a real program as the later one.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <functional>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "config_folder.h"
#include "scripted_prompter.h"
#include "shell/document_registry.h"
#include "shell/main_window.h"
#include "shell/single_instance.h"
#include "shell_test_documents.h"

using namespace ordal;

namespace {

QStringList ReadLines(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
  return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Answers the save question of a closing window, after running `whileAsking`.
class AskingPrompter : public ScriptedPrompter {
 public:
  AskingPrompter(MsgResult answer, std::function<void()> whileAsking)
      : answer_(answer), whileAsking_(std::move(whileAsking)) {}
  MsgResult MsgBox(const QString& text, MsgKind kind, MsgButtons buttons) override {
    ScriptedPrompter::MsgBox(text, kind, buttons);
    if (whileAsking_) whileAsking_();
    return answer_;
  }

 private:
  MsgResult answer_;
  std::function<void()> whileAsking_;
};

}  // namespace

class SingleInstanceTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    home_ = std::make_unique<QTemporaryDir>();
    runtime_ = std::make_unique<QTemporaryDir>();
    QVERIFY(home_->isValid() && runtime_->isValid());
    ::chmod(QFile::encodeName(runtime_->path()).constData(), 0700);
    log_ = home_->filePath(QStringLiteral("opened.log"));
    name_ = QStringLiteral("ordal-test-%1-%2").arg(QCoreApplication::applicationPid()).arg(++run_);
  }

  void cleanup() {
    if (first_ != nullptr && first_->state() != QProcess::NotRunning) {
      first_->kill();
      first_->waitForFinished(5000);
    }
    first_.reset();
    if (second_ != nullptr && second_->state() != QProcess::NotRunning) {
      second_->kill();
      second_->waitForFinished(5000);
    }
    second_.reset();
  }

  void laterCopiesHandTheirWholePathOver() {
    startFirst();
    // Longer than the 255 bytes the old hand-over block could hold.
    QString longPath = home_->path();
    while (longPath.toUtf8().size() <= 400) longPath += QStringLiteral("/代发工资文件目录");
    longPath += QStringLiteral("/十二月.btk");
    QCOMPARE(runSecond({longPath}), 0);

    // A relative name is meant in the second copy's folder, not in the running copy's.
    QCOMPARE(runSecond({QStringLiteral("rel.AGF")}, home_->path()), 0);

    // Without a file the second copy ends and nothing reaches the running copy.
    QCOMPARE(runSecond({}), 0);
    const QString after = home_->filePath(QStringLiteral("after.agk"));
    QCOMPARE(runSecond({after}), 0);

    QTRY_COMPARE_WITH_TIMEOUT(
        handedOver(), (QStringList{longPath, home_->filePath(QStringLiteral("rel.AGF")), after}),
        20000);
    QVERIFY(first_->state() == QProcess::Running);
  }

  void socketOfACrashedCopyIsTakenOver() {
    startFirst();
    first_->kill();
    QVERIFY(first_->waitForFinished(10000));
    QVERIFY(QFileInfo::exists(QDir(runtime_->path()).filePath(name_)));
    QFile::remove(log_);
    startFirst();
    QVERIFY(!ReadLines(log_).join('\n').contains(QStringLiteral("not listening")));
    const QString file = home_->filePath(QStringLiteral("b.bth"));
    QCOMPARE(runSecond({file}), 0);
    QTRY_COMPARE_WITH_TIMEOUT(handedOver(), QStringList{file}, 20000);
  }

  // This test is the running copy; it quits while a later copy hands over a file. The later
  // copy waits for the answer, gets its file back and carries on as the running copy.
  void aFileHandedOverWhileQuittingGoesBackToItsCopy() {
    Running here(QDir(runtime_->path()).filePath(name_));
    QVERIFY(here.listening);
    const QString file = home_->filePath(QStringLiteral("late.agf"));
    bool waited = false;
    AskingPrompter asking(MsgResult::No, [&] {
      startSecond({file});
      waited = QTest::qWaitFor([&] { return here.instance.HeldHandOvers() == 1; }, 20000);
      QTest::qWait(200);  // a copy that did not wait would end now
      waited = waited && second_->state() == QProcess::Running;
    });
    SetPrompter(&asking);
    const bool closed = here.window.close();
    SetPrompter(nullptr);
    QVERIFY(waited);
    QVERIFY(closed);
    QCOMPARE(asking.ShownTexts().size(), 1);
    QCOMPARE(here.received.count(), 0);  // given back, not opened here
    QTRY_VERIFY_WITH_TIMEOUT(ReadLines(log_).contains(QStringLiteral("started with ") + file),
                             20000);
    QVERIFY(ReadLines(log_).contains(QStringLiteral("given back")));
    QVERIFY(second_->state() == QProcess::Running);
    // It now is the running copy: the next copy hands its file to it.
    const QString next = home_->filePath(QStringLiteral("next.agk"));
    QCOMPARE(runSecond({next}), 0);
    QTRY_COMPARE_WITH_TIMEOUT(handedOver(), QStringList{next}, 20000);
  }

  // The clerk stays (取消): the waiting copy's file is taken and opened here, the copy ends.
  void aFileHandedOverWhileTheClerkStaysIsTaken() {
    Running here(QDir(runtime_->path()).filePath(name_));
    QVERIFY(here.listening);
    const QString file = home_->filePath(QStringLiteral("stay.agf"));
    bool waited = false;
    AskingPrompter asking(MsgResult::Cancel, [&] {
      startSecond({file});
      waited = QTest::qWaitFor([&] { return here.instance.HeldHandOvers() == 1; }, 20000);
      QTest::qWait(200);
      waited = waited && second_->state() == QProcess::Running;
    });
    SetPrompter(&asking);
    const bool closed = here.window.close();
    SetPrompter(nullptr);
    QVERIFY(waited);
    QVERIFY(!closed);
    QVERIFY(second_->waitForFinished(20000));
    QCOMPARE(second_->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second_->exitCode(), 0);
    QTRY_COMPARE(here.received.count(), 1);
    QCOMPARE(here.received[0][0].toString(), file);
    QTRY_COMPARE(here.window.Children().size(), 2);
    QCOMPARE(here.window.Children()[1]->FileName(), file);
    QVERIFY(!ReadLines(log_).join('\n').contains(QStringLiteral("started with")));
    for (DocumentWindow* child : here.window.Children()) child->SetModified(false);
  }

  // A running copy that ends without answering (killed) leaves the file to the later copy,
  // which opens it itself and listens in its place.
  void aRunningCopyThatDiesWithoutAnsweringLeavesTheFileToTheLaterCopy() {
    const QString socketPath = QDir(runtime_->path()).filePath(name_);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(listener >= 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(socketPath);
    QVERIFY(encoded.size() < qsizetype(sizeof address.sun_path));
    std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
    QCOMPARE(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    QCOMPARE(::listen(listener, 4), 0);
    const QString file = home_->filePath(QStringLiteral("orphan.btk"));
    startSecond({file});
    const int caller = ::accept(listener, nullptr, nullptr);  // blocks until it connects
    QVERIFY(caller >= 0);
    char head[4];
    QCOMPARE(::recv(caller, head, sizeof head, MSG_WAITALL), ssize_t(4));
    ::close(caller);  // the way a killed process's sockets go: no answer, the name stays
    ::close(listener);
    QVERIFY(QFileInfo::exists(socketPath));
    QTRY_VERIFY_WITH_TIMEOUT(ReadLines(log_).contains(QStringLiteral("started with ") + file),
                             20000);
    QVERIFY(ReadLines(log_).contains(QStringLiteral("running copy vanished")));
    QVERIFY(!ReadLines(log_).join('\n').contains(QStringLiteral("not listening")));
    const QString next = home_->filePath(QStringLiteral("next.agf"));
    QCOMPARE(runSecond({next}), 0);
    QTRY_COMPARE_WITH_TIMEOUT(handedOver(), QStringList{next}, 20000);
  }

  void socketIsTheUsersAlone() {
    startFirst();
    const QFileInfo socket(QDir(runtime_->path()).filePath(name_));
    QVERIFY(socket.exists());
    QCOMPARE(socket.permissions() &
                 (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
             QFile::Permissions());
  }

 private:
  // The running copy inside this test, with one changed document so that quitting asks.
  struct Running {
    explicit Running(const QString& socketPath) : instance(socketPath) {
      DocumentRegistry::Clear();
      DocumentRegistry::RegisterWindow(
          kPayrollData, [] { return new testing::TestDocument(WindowKind::Payroll); });
      listening = instance.Listen() == SingleInstance::ListenResult::Listening;
      window.ServeHandOvers(instance);
      window.show();
      window.miNewDaiFa->trigger();
      window.Children().at(0)->SetModified(true);
    }
    ~Running() { DocumentRegistry::Clear(); }
    ConfigFolder config;
    SingleInstance instance;
    MainWindow window;
    QSignalSpy received{&instance, &SingleInstance::FileReceived};
    bool listening = false;
  };

  void startSecond(const QStringList& args) {
    second_ = std::make_unique<QProcess>();
    second_->setProcessEnvironment(environment());
    second_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    second_->start(QStringLiteral(ORDAL_GUI_PATH), args);
    QVERIFY(second_->waitForStarted(10000));
  }

  QProcessEnvironment environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ORDAL_HOME"), home_->path());
    env.insert(QStringLiteral("ORDAL_INSTANCE_NAME"), name_);
    env.insert(QStringLiteral("ORDAL_TEST_LOG"), log_);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_->path());
    return env;
  }

  void startFirst() {
    first_ = std::make_unique<QProcess>();
    first_->setProcessEnvironment(environment());
    first_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    first_->start(QStringLiteral(ORDAL_GUI_PATH), {});
    QVERIFY(first_->waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(ReadLines(log_).contains(QStringLiteral("ready")), 20000);
  }

  int runSecond(const QStringList& args, const QString& folder = QString()) {
    QProcess second;
    second.setProcessEnvironment(environment());
    second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (!folder.isEmpty()) second.setWorkingDirectory(folder);
    second.start(QStringLiteral(ORDAL_GUI_PATH), args);
    if (!second.waitForFinished(20000)) {
      second.kill();
      second.waitForFinished();
      return -1;
    }
    // The second copy never gets as far as a window of its own.
    return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -2;
  }

  QStringList handedOver() const {
    QStringList files;
    for (const QString& line : ReadLines(log_)) {
      if (line.startsWith(QStringLiteral("received "))) files.append(line.mid(9));
    }
    return files;
  }

  std::unique_ptr<QTemporaryDir> home_;
  std::unique_ptr<QTemporaryDir> runtime_;
  std::unique_ptr<QProcess> first_;
  std::unique_ptr<QProcess> second_;
  QString log_;
  QString name_;
  int run_ = 0;
};

QTEST_MAIN(SingleInstanceTest)
#include "single_instance_test.moc"
