#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace ordal::cli {

// The texts of --version and --help. The man page is generated from the same texts, so they
// are plain lines of at most 80 columns: a heading line ends with a colon, option lines are
// indented by two blanks.
QString VersionText();
QString UsageText();
// The commands in the order the usage lists them.
QStringList HelpCommands();
// The help of one command; nullopt for an unknown word.
std::optional<QString> CommandHelp(const QString& command);

}  // namespace ordal::cli
