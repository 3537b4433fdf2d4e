/*
 * Keeps the table from command word to function and offers the option parsing that commands share.
 * Registrations fill the table and Run looks words up in it. The Take functions remove what they
 * find, so what stays in the list is what the command has yet to interpret.
 */
#include "cli_commands.h"

#include "records/file_kind.h"

namespace ordal::cli {

namespace {
CommandTable& table() {
  // Built on first use, so a registration made during static initialisation finds the table
  // whatever the order of the files.
  static CommandTable commands;
  return commands;
}
}  // namespace

const CommandTable& Commands() { return table(); }

CommandRegistration::CommandRegistration(const QString& word, CommandFn fn) {
  // A word registered twice keeps the later function.
  table()[word] = std::move(fn);
}

std::optional<QString> TakeOption(QStringList& args, const QString& name) {
  // Only the first occurrence is taken: "a --kind 1" leaves "a".
  const qsizetype i = args.indexOf(name);
  if (i < 0) return std::nullopt;
  if (i + 1 >= args.size()) throw UsageError(QStringLiteral("%1 needs a value").arg(name));
  const QString value = args.at(i + 1);
  args.remove(i, 2);
  return value;
}

// Removes repeats too, so a flag given twice counts once.
bool TakeFlag(QStringList& args, const QString& name) { return args.removeAll(name) > 0; }

char SeparatorOption(const QString& word) {
  if (word == QLatin1String("tab")) return '\t';
  if (word == QLatin1String("comma")) return ',';
  if (word == QLatin1String("semicolon")) return ';';
  if (word == QLatin1String("bar")) return '|';
  if (word == QLatin1String("space")) return ' ';
  throw UsageError(QStringLiteral("--separator must be tab, comma, semicolon, bar or space"));
}

uint8_t DataKindOption(const QString& word) {
  if (word == QLatin1String("payroll")) return kPayrollData;
  if (word == QLatin1String("withholding")) return kWithholdingData;
  if (word == QLatin1String("batch")) return kBatchData;
  throw UsageError(QStringLiteral("--kind must be payroll, withholding or batch"));
}

QString DataKindWord(int kind) {
  // Kinds other than batch and withholding come out as payroll, the return kinds included.
  return kind == kBatchData         ? QStringLiteral("batch")
         : kind == kWithholdingData ? QStringLiteral("withholding")
                                    : QStringLiteral("payroll");
}

}  // namespace ordal::cli
