// Keys typed while a command's dialog opens reach the dialog's first box, in order, none lost
// and none into the window behind it; on the real payroll window inside the main window.
// Runs on a private X server when Xvfb is there (real X11 keys), else offscreen.

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <functional>
#include <memory>
#include <string>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "dialogs/payroll_record_dialog.h"
#include "documents/payroll_window.h"
#include "history/history_switch.h"
#include "payroll_test_support.h"
#include "scripted_prompter.h"
#include "shell/document_registry.h"
#include "shell/main_window.h"
#include "widgets/record_grid.h"
#include "widgets/type_ahead.h"
#include "window_fixture.h"

using namespace ordal;
using namespace ordal::testing;

namespace {

// Queued the way the window system's keys queue up: behind whatever runs now.
void PostKeys(QWidget* receiver, const QString& text) {
  for (const QChar c : text) {
    const int key = Qt::Key_A + (c.toLower().unicode() - 'a');
    QCoreApplication::postEvent(receiver, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, c));
    QCoreApplication::postEvent(receiver,
                                new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, c));
  }
}

// Every header box of the window: 协议号, 协议说明, 币种, 年月, 批次描述 ...
QStringList HeaderTexts(PayrollWindow& w) {
  QStringList texts;
  for (const QLineEdit* edit : w.findChildren<QLineEdit*>())
    if (!w.Grid()->isAncestorOf(edit)) texts << edit->objectName() + '=' + edit->text();
  for (const QComboBox* box : w.findChildren<QComboBox*>())
    texts << box->objectName() + '=' + box->currentText();
  return texts;
}

}  // namespace

class TypeAheadTest : public QObject, protected ordal::testing::WindowFixture {
  Q_OBJECT

 private slots:
  void init() {
    Begin({.history = false, .keylessAgreement = true, .documentWindows = true});
    typeAhead_ = std::make_unique<TypeAhead>();
    QVERIFY(ShowMainWindow(1000, 700));
    main_->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), main_.get());
    payroll_ = NewPayrollWindow();
    QVERIFY(payroll_ != nullptr);
    payroll_->Grid()->setFocus();
    QTRY_VERIFY(payroll_->Grid()->hasFocus());
    header_ = HeaderTexts(*payroll_);
  }

  void cleanup() {
    End();
    typeAhead_.reset();
  }

  // 添加, and "wang" already queued for the grid before the dialog exists.
  void keysQueuedBeforeTheDialogReachItsFirstBox() {
    PostKeys(payroll_->Grid(), QStringLiteral("wang"));
    const QString typed = keyTheRest([&] { main_->actAdd->trigger(); });
    QCOMPARE(typed, QStringLiteral("wang"));
    QCOMPARE(payroll_->Table().RecordCount(), 1);
    QCOMPARE(Rows(payroll_->Table()).last(), QStringLiteral("wang|6225001|10"));
    QCOMPARE(HeaderTexts(*payroll_), header_);
    QCOMPARE(typeAhead_->HeldKeys(), 0);
  }

  // Ctrl+A (添加 on the grid) and the name right behind it, all queued at once.
  void ctrlAThenTheNameAtOnce() {
    QCoreApplication::postEvent(payroll_->Grid(),
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier));
    QCoreApplication::postEvent(payroll_->Grid(),
                                new QKeyEvent(QEvent::KeyRelease, Qt::Key_A, Qt::ControlModifier));
    PostKeys(payroll_->Grid(), QStringLiteral("wang"));
    const QString typed = keyTheRest([] {});
    QCOMPARE(typed, QStringLiteral("wang"));
    QCOMPARE(Rows(payroll_->Table()).last(), QStringLiteral("wang|6225001|10"));
    QCOMPARE(HeaderTexts(*payroll_), header_);
  }

  // Real X11 keys: Ctrl+A and the name typed with no pause, as a card reader does.
  void realKeysTypedAtOnceAfterCtrlA() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) QSKIP("no X server");
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xdotool.isEmpty()) QSKIP("xdotool is not installed");
    QProcess typing;
    const QString typed = keyTheRest([&] {
      typing.start(xdotool, {QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("0"),
                             QStringLiteral("ctrl+a"), QStringLiteral("w"), QStringLiteral("a"),
                             QStringLiteral("n"), QStringLiteral("g")});
    });
    typing.waitForFinished(5000);
    QCOMPARE(typed, QStringLiteral("wang"));
    QCOMPARE(Rows(payroll_->Table()).last(), QStringLiteral("wang|6225001|10"));
    QCOMPARE(HeaderTexts(*payroll_), header_);
  }

 private:
  // Runs `start`, then in the record dialog waits for the name typed ahead, keys the account
  // and the amount and saves the record. The name the dialog had.
  QString keyTheRest(const std::function<void()>& start) {
    QString typed;
    bool done = false;
    OnDialog<PayrollRecordDialog>([&](PayrollRecordDialog* d) {
      const bool arrived =
          QTest::qWaitFor([&] { return d->editxEacNam->text().size() >= 4; }, 5000);
      Q_UNUSED(arrived);  // what arrived is compared below
      QTest::qWait(100);  // a key that came late would still arrive
      typed = d->editxEacNam->text();
      Type(d->editxEacNbr, QStringLiteral("6225001"));
      Leave(d->editxEacNbr);
      Type(d->editxTrxAmt, QStringLiteral("10"));
      d->btnOk->click();
      d->btnCancel->click();
      done = true;
    });
    start();
    if (!QTest::qWaitFor([&] { return done; }, 10000)) return QStringLiteral("<no dialog>");
    return typed;
  }

  std::unique_ptr<TypeAhead> typeAhead_;
  PayrollWindow* payroll_ = nullptr;
  QStringList header_;
};

namespace {

// A private X server for this program (-displayfd picks a free display); 0 when there is no
// Xvfb, and the program runs offscreen.
pid_t StartXServer() {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return 0;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipeFds[0]);
    const std::string fd = std::to_string(pipeFds[1]);
    ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x800x24", "-nolisten",
             "tcp", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  if (pid < 0) return 0;
  std::string display;
  pollfd p{pipeFds[0], POLLIN, 0};
  char c = 0;
  while (::poll(&p, 1, 10000) > 0 && ::read(pipeFds[0], &c, 1) == 1 && c != '\n') display += c;
  ::close(pipeFds[0]);
  if (display.empty()) {
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    return 0;
  }
  ::setenv("DISPLAY", (":" + display).c_str(), 1);
  ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  return pid;
}

}  // namespace

int main(int argc, char** argv) {
  const pid_t server = StartXServer();
  int result = 0;
  {
    QApplication app(argc, argv);
    TypeAheadTest test;
    result = QTest::qExec(&test, argc, argv);
  }
  if (server > 0) {
    ::kill(server, SIGTERM);
    ::waitpid(server, nullptr, 0);
  }
  return result;
}

#include "type_ahead_test.moc"
