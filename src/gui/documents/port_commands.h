#pragma once

#include <QString>

#include <cstdint>
#include <functional>

#include "porting/clipboard_rows.h"

namespace ordal {

class DocumentWindow;
class PortFormat;
class RecordTable;
struct PortCommand;

// The import and export commands of the document windows, one pair for every format of the
// registry: the file and the options are chosen first (the command's dialog), then the
// format reads into the window's document or writes it. Each returns whether something
// changed (an export: whether it was written); false also when cancelled or refused.

// Read into a staging table, reviewed, and only then stored: a failed or cancelled import
// leaves the window's records and total alike. `fileName`, when given, receives the file read.
bool RunImport(DocumentWindow& window, const PortFormat& format, const PortCommand& command,
               QString* fileName = nullptr);
// A data window writes its table; a return window its succeeded and failed tables.
bool RunExport(DocumentWindow& window, const PortFormat& format, const PortCommand& command);

// Rows pasted from a spreadsheet, through the same review as an Excel import.
bool PasteInto(DocumentWindow& window, RecordTable& table, uint8_t kind,
               const ClipboardRows::Rows& rows);

// Shows an exported workbook with the system's handler for it; tests put their own in its
// place (an empty function restores the system's).
using ExternalOpener = std::function<void(const QString& fileName)>;
void ReplaceExternalOpener(ExternalOpener opener);

}  // namespace ordal
