/*
 * Turns a command line into an exit code. Options before the command word are used up first, then
 * the word is looked up in the command table and its function gets the remaining arguments.
 * Commands report trouble by throwing, and the handlers here turn that into a message on standard
 * error and a code.
 */
#include "cli_app.h"

#include "cli_commands.h"
#include "cli_help.h"
#include "cli_output.h"
#include "config/app_paths.h"
#include "text/ordal_error.h"

namespace ordal::cli {

namespace {

// The help of the command when there is one, else the whole usage.
QString usageOf(const QString& command) { return CommandHelp(command).value_or(UsageText()); }

}  // namespace

int Run(const QStringList& arguments) {
  // Drops the program name.
  QStringList args = arguments.mid(1);
  while (!args.isEmpty() && args.first().startsWith(QLatin1String("-"))) {
    const QString opt = args.takeFirst();
    if (opt == QLatin1String("-h") || opt == QLatin1String("--help")) {
      PrintOut(UsageText());
      return kExitOk;
    }
    if (opt == QLatin1String("--version")) {
      PrintOut(VersionText());
      return kExitOk;
    }
    // Given as the last argument it has no value and is answered as an unknown option.
    if (opt == QLatin1String("--config-dir") && !args.isEmpty()) {
      AppPaths::SetConfigDirOverride(args.takeFirst());
      continue;
    }
    PrintError(QStringLiteral("未知的选项: %1\n").arg(opt) + UsageText());
    return kExitUsage;
  }
  if (args.isEmpty()) {
    PrintError(UsageText());
    return kExitUsage;
  }
  const QString command = args.takeFirst();
  // Help is found anywhere after the command word and wins over the other arguments. A word
  // without help text falls through to the lookup.
  if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
    if (const std::optional<QString> help = CommandHelp(command)) {
      PrintOut(*help);
      return kExitOk;
    }
  }
  try {
    const CommandTable& table = Commands();
    auto it = table.find(command);
    if (it == table.end()) {
      PrintError(QStringLiteral("未知的命令: %1\n").arg(command) + UsageText());
      return kExitUsage;
    }
    return it->second(args);
  } catch (const UsageError& e) {
    PrintError(e.message() + QLatin1Char('\n') + usageOf(command));
    return kExitUsage;
  } catch (const OrdalError& e) {
    PrintError(e.message());
    return kExitFailure;
  } catch (const std::exception& e) {
    // Other library errors end here; their text is read in the system's 8-bit encoding.
    PrintError(QString::fromLocal8Bit(e.what()));
    return kExitFailure;
  }
}

}  // namespace ordal::cli
