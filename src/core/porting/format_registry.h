#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "datafiles/port_command.h"
#include "datafiles/port_format.h"

namespace ordal {

// Every file format the program knows, in the order the menus offer them. The menus, the
// file filters and ordal-cli's --format are made from it; a new format is one line here.
class FormatRegistry {
 public:
  static const std::vector<const PortFormat*>& Formats();
  // The format of that short name; nullptr when there is none.
  static const PortFormat* Find(const QString& shortName);
  // The short names of the formats that import (or export) through the command line.
  static QStringList ShortNames(PortDirection direction);
  // The format the command line takes for a file by its extension; nullptr when none does.
  static const PortFormat* ByExtension(const QString& path, PortDirection direction);
  // Every command, each with the format that offers it, in menu order.
  struct Entry {
    const PortFormat* Format;
    const PortCommand* Command;
  };
  static std::vector<Entry> Commands();
  // The command of that name (its menu entry's object name) with its format; nullopt when no
  // format offers it.
  static std::optional<Entry> CommandNamed(const QString& name);
  // "未知的格式 %1，可用的格式：..." for the command line.
  static QString UnknownFormatMessage(const QString& shortName, PortDirection direction);
};

}  // namespace ordal
