// The single running copy, with two real copies of the program.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

QStringList ReadLines(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
  return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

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

  void socketIsTheUsersAlone() {
    startFirst();
    const QFileInfo socket(QDir(runtime_->path()).filePath(name_));
    QVERIFY(socket.exists());
    QCOMPARE(socket.permissions() &
                 (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
             QFile::Permissions());
  }

 private:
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
  QString log_;
  QString name_;
  int run_ = 0;
};

QTEST_MAIN(SingleInstanceTest)
#include "single_instance_test.moc"
