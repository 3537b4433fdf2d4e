/*
 * Starts the desktop program, or hands the file named on the command line to a copy that is
 * already running and exits. Information options are answered first, then the hand-over is tried,
 * and only a copy that has to run itself goes on to set up translations, font, prompter and
 * progress dialog and to build the main window. A file named at start is opened through the event
 * queue, after the window has been shown.
 */
#include <QApplication>
#include <QFile>
#include <QMetaObject>
#include <QScreen>
#include <QTextStream>

#include <cstdio>
#include <cstring>

#include "config/application_setup.h"
#include "records/file_kind.h"
#include "shell/document_registry.h"
#include "shell/main_window.h"
#include "shell/qt_translations.h"
#include "shell/single_instance.h"
#include "widgets/app_font.h"
#include "widgets/application_title.h"
#include "widgets/progress_dialog.h"
#include "widgets/prompter.h"
#include "widgets/qt_prompter.h"
#include "widgets/type_ahead.h"

namespace {

// ORDAL_TEST_LOG names a file that gets one line per file handed over or named at start, so
// that tests can watch two real copies of the program.
void LogForTests(const QString& line) {
  const QString path = qEnvironmentVariable("ORDAL_TEST_LOG");
  if (path.isEmpty()) return;
  QFile log(path);
  // Append mode lets two copies write to the same log without wiping each other's lines.
  if (!log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) return;
  QTextStream(&log) << line << '\n';
}

#ifndef ORDAL_VERSION
#error "ORDAL_VERSION comes from the project version in CMakeLists.txt"
#endif

const char kHelp[] =
    "用法: ordal [数据文件]\n"
    "\n"
    "代发代扣桌面程序：编制代发、代扣和批量开户数据文件，读银行返回文件。\n"
    "给出数据文件（.agf .agk .agh .btk .bth）时打开它；程序已在运行时，\n"
    "文件交给正在运行的程序打开。\n"
    "\n"
    "选项:\n"
    "  -h, --help   显示本帮助\n"
    "  --version    显示版本\n"
    "\n"
    "环境变量 ORDAL_HOME 指定配置文件夹（Config.dat、Param.ini、ordal.ini）。\n"
    "命令行工具见 ordal-cli --help，使用说明见程序中的“帮助 › 使用帮助”（F1）。\n";

// Answered before any window exists, so that they work without a display.
bool AnswerInformationOption(int argc, char** argv) {
  // Counts only as the sole argument; with anything beside it the normal start goes on.
  if (argc != 2) return false;
  if (std::strcmp(argv[1], "--version") == 0) {
    // The version is joined to its neighbours at compile time, so the macro has to be a quoted
    // string.
    std::fputs("ordal（代发代扣）" ORDAL_VERSION "\n", stdout);
    return true;
  }
  if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    std::fputs(kHelp, stdout);
    return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (AnswerInformationOption(argc, argv)) return 0;
  QApplication app(argc, argv);
  ordal::SetUpApplication();

  const QStringList args = QApplication::arguments();
  const QString fileName = args.size() > 1 ? args.at(1) : QString();

  ordal::SingleInstance instance(ordal::SingleInstance::DefaultServerName());
  using Listen = ordal::SingleInstance::ListenResult;
  // This start value makes the loop below run at least once, so a hand-over is tried before
  // listening.
  Listen listening = Listen::AnotherRuns;
  using HandedOver = ordal::SingleInstance::HandOverResult;
  // Each round offers the file to a running copy and, if that does not settle it, tries to become
  // the listening copy. When Listen finds that another copy took the name in between, the next
  // round offers the file to that one. After three rounds the program starts all the same.
  for (int attempt = 0; attempt < 3 && listening == Listen::AnotherRuns; ++attempt) {
    const HandedOver handedOver = instance.HandOver(fileName);
    // Even an unanswered hand-over ends this copy, so no second window opens beside a copy that is
    // there but silent.
    if (handedOver == HandedOver::Taken || handedOver == HandedOver::Unanswered) return 0;
    if (handedOver == HandedOver::GivenBack) LogForTests(QStringLiteral("given back"));
    if (handedOver == HandedOver::Vanished) LogForTests(QStringLiteral("running copy vanished"));
    listening = instance.Listen();
  }

  ordal::InstallQtTranslations();
  QApplication::setFont(ordal::ApplicationFont());
  ordal::QtPrompter prompter;
  ordal::SetPrompter(&prompter);
  ordal::InstallProgressDialog();
  const ordal::TypeAhead typeAhead;
  ordal::RegisterDocumentWindows();

  ordal::MainWindow window;
  // Only writes the log line. The window is the context object, so the connection ends with it.
  QObject::connect(&instance, &ordal::SingleInstance::FileReceived, &window,
                   [](const QString& path) { LogForTests(QStringLiteral("received ") + path); });
  window.ServeHandOvers(instance);
  // Not fatal: the window still opens, and the reason goes to the test log.
  if (listening != Listen::Listening)
    LogForTests(QStringLiteral("not listening: ") + instance.ErrorText());
  // Without a window manager "maximised" means nothing; the screen's size still holds.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // The available area leaves out panels and task bars.
    window.setGeometry(screen->availableGeometry());
  }
  window.showMaximized();
  if (!fileName.isEmpty()) {
    // Opens once the window has appeared.
    QMetaObject::invokeMethod(
        &window,
        [&window, fileName] {
          LogForTests(QStringLiteral("started with ") + fileName);
          window.OpenDocument(fileName, ordal::kKindUndecided);
        },
        Qt::QueuedConnection);
  }
  // The queued call above runs only inside exec(), so "ready" comes before "started with" in the
  // log.
  LogForTests(QStringLiteral("ready"));
  const int result = QApplication::exec();
  // The prompter is a local of main, so the global pointer is cleared before it and the window are
  // destroyed.
  ordal::SetPrompter(nullptr);
  return result;
}
