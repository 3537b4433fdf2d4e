#pragma once

#include <QString>

#include <cstdint>
#include <functional>

#include "porting/clipboard_rows.h"

namespace ordal {

class RecordTable;
class DocumentWindow;

// The import and export commands of the document windows over the Excel, old DBF and text
// operators. An import keeps the window's TotalAmount, IsModified and the status bar in step
// with its table; each returns whether something changed (an export: whether it was written).

// Excel and text imports of kinds 0 and 1 name the account and amount fields; batch
// account-opening imports (kind 3) only the amount field.
bool ImportExcelInto(DocumentWindow& window, RecordTable& table, uint8_t kind);
bool ImportTextInto(DocumentWindow& window, RecordTable& table, uint8_t kind);
// Rows pasted from a spreadsheet, through the same review as an Excel import.
bool PasteInto(DocumentWindow& window, RecordTable& table, uint8_t kind,
               const ClipboardRows::Rows& rows);
bool ImportOldDbfInto(DocumentWindow& window, RecordTable& table, uint8_t kind);

// A data window passes its table alone; a return window its succeeded and failed tables.
bool ExportExcelFrom(RecordTable* primary, RecordTable* secondary, uint8_t kind);
bool ExportOldDbfFrom(RecordTable* primary, RecordTable* secondary, uint8_t kind);
bool ExportTextFrom(RecordTable* primary, RecordTable* secondary, uint8_t kind);

// Shows an exported workbook with the system's handler for it; tests put their own in its
// place (an empty function restores the system's).
using ExternalOpener = std::function<void(const QString& fileName)>;
void ReplaceExternalOpener(ExternalOpener opener);

}  // namespace ordal
