#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

#include "datafiles/port_option.h"
#include "records/file_kind.h"

namespace ordal {

enum class PortDirection : uint8_t { Import, Export };

// One import or export a format offers: a command of the 导入导出 menu and what its dialog asks.
struct PortCommand {
  PortDirection Direction = PortDirection::Import;
  // The command's name: the menu entry's object name and its name in the withheld list.
  QString Name;
  QString Caption;  // the menu entry: "从Excel文件导入..."
  QString Menu;     // the sub-menu it stands in; empty for 导入导出 itself
  int Section = 0;  // a separator stands between the sections of a menu
  // The documents that offer it, by kind; every document window when EveryDocument.
  std::vector<uint8_t> DocumentKinds;
  bool EveryDocument = false;
  // Offered only while one of these commands is (on top of the document's kind).
  QStringList EnabledWith;
  // The kind of the file an import reads when it is not the document's own (a return's).
  uint8_t SourceKind = kKindUndecided;
  // The file dialog: its title, "description|pattern|..." filter and default extension.
  QString Title;
  QString Filter;
  QString DefaultExtension;
  // The dialog's folder mode: a pair of files is named by its summary file (or, for the text
  // and DBF pairs, by its folder) and replaces the document's records.
  bool FolderMode = false;
  std::vector<PortOption> Options;
  // An import whose header values (agreement, currency, period) the document takes.
  bool SetsHeader = false;
  // After an export the person is offered to open the file with the system's program for it.
  bool OffersToOpen = false;

  bool OfferedFor(uint8_t documentKind) const;
  bool Takes(PortOption option) const;
};

}  // namespace ordal
