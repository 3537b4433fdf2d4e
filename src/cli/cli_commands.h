#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>

#include "usage_error.h"

namespace ordal::cli {

// A command takes its arguments (after the command word) and returns the exit status.
using CommandFn = std::function<int(const QStringList&)>;
using CommandTable = std::map<QString, CommandFn>;

// Every command, by its word. Each command file registers itself with a CommandRegistration.
const CommandTable& Commands();

struct CommandRegistration {
  CommandRegistration(const QString& word, CommandFn fn);
};

// Takes "--name value" out of args; empty optional when absent. Throws UsageError when the
// value is missing.
std::optional<QString> TakeOption(QStringList& args, const QString& name);
bool TakeFlag(QStringList& args, const QString& name);
// The separator a --separator word names (tab, comma, semicolon, bar, space). Throws
// UsageError for another word.
char SeparatorOption(const QString& word);
// The data kind a --kind word names (payroll, withholding, batch) and back. Throws UsageError
// for another word.
uint8_t DataKindOption(const QString& word);
QString DataKindWord(int kind);

}  // namespace ordal::cli
