/*
 * Keeps one fixed list of the file formats and answers each question by walking it. The order of
 * the list matters: Find, ByExtension and CommandNamed return the first match. Results are plain
 * pointers to formats and commands that belong to the formats themselves, so callers never free
 * them.
 */
#include "porting/format_registry.h"

#include <algorithm>

#include "datafiles/standard_format.h"
#include "datafiles/xml_format.h"
#include "porting/dbf_format.h"
#include "porting/excel_format.h"
#include "porting/kovra_format.h"
#include "porting/mobile_format.h"
#include "porting/return_import_format.h"
#include "porting/shekou_format.h"
#include "porting/text_format.h"

namespace ordal {

namespace {

// Native formats are left out even when they have commands of that direction. ShortNames and
// ByExtension therefore pass them over, while Find and Commands still return them.
bool offers(const PortFormat& format, PortDirection direction) {
  if (format.IsNative()) return false;
  // Commands() is called twice here, so it must return the same container each time and not a
  // fresh copy.
  return std::any_of(format.Commands().begin(), format.Commands().end(),
                     [direction](const PortCommand& c) { return c.Direction == direction; });
}

}  // namespace

const std::vector<const PortFormat*>& FormatRegistry::Formats() {
  // Built on the first call, and only once even when several threads ask together. It stores
  // addresses, so each format object must live as long as the program runs.
  static const std::vector<const PortFormat*> formats = {
      &StandardFormat::Port(),   &XmlFormat::Port(),           &ExcelFormat::Port(),
      &DbfFormat::Port(),        &ReturnImportFormat::Port(),  &TextFormat::Port(),
      &KovraFormat::FixedPort(), &KovraFormat::VariablePort(), &KovraFormat::DbfPort(),
      &MobileFormat::Port(),     &ShekouFormat::Port(),
  };
  return formats;
}

const PortFormat* FormatRegistry::Find(const QString& shortName) {
  for (const PortFormat* format : Formats())
    if (format->ShortName() == shortName) return format;
  return nullptr;
}

QStringList FormatRegistry::ShortNames(PortDirection direction) {
  QStringList names;
  for (const PortFormat* format : Formats())
    if (offers(*format, direction)) names.append(format->ShortName());
  return names;
}

const PortFormat* FormatRegistry::ByExtension(const QString& path, PortDirection direction) {
  // An extension claimed by two formats goes to the one listed earlier. A format that is not
  // chosen by extension can still be had by its short name.
  for (const PortFormat* format : Formats())
    if (format->IsChosenByExtension() && offers(*format, direction) && format->TakesExtension(path))
      return format;
  return nullptr;
}

std::vector<FormatRegistry::Entry> FormatRegistry::Commands() {
  // Each entry points at a command inside its format's own container, which must therefore not
  // change or go away while entries are in use.
  std::vector<Entry> entries;
  for (const PortFormat* format : Formats())
    for (const PortCommand& command : format->Commands()) entries.push_back({format, &command});
  // Each menu section by section; within one the formats' order, then their commands'.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.Command->Menu != b.Command->Menu)
      return a.Command->Menu.isEmpty() && !b.Command->Menu.isEmpty();
    return a.Command->Section < b.Command->Section;
  });
  return entries;
}

// Command names should be unique across all formats, since a second one of the same name is never
// reached.
std::optional<FormatRegistry::Entry> FormatRegistry::CommandNamed(const QString& name) {
  for (const PortFormat* format : Formats())
    for (const PortCommand& command : format->Commands())
      if (command.Name == name) return Entry{format, &command};
  return std::nullopt;
}

QString FormatRegistry::UnknownFormatMessage(const QString& shortName, PortDirection direction) {
  // Both values go in with a single arg call, so a "%2" typed as part of the format name stays as
  // it is and is not replaced by the list.
  return QStringLiteral("未知的格式 %1，可用的格式：%2")
      .arg(shortName, ShortNames(direction).join(QStringLiteral("、")));
}

}  // namespace ordal
