#pragma once

#include <cstdint>

namespace ordal {

class HeaderValues;
class RecordTable;
class DocumentWindow;

// The import and export commands of the document windows over the Shenzhen operators: the
// Kovra pairs, the Shenzhen Mobile pair and the Shekou Communications tables. An import keeps
// the window's TotalAmount, IsModified and the status bar in step with its table and returns
// whether it succeeded; an export whether it was written.

// The Kovra and Mobile imports hand back the header values they read (agreement, currency,
// period) for the window to take; a form without an agreement delivers no "CnvNbr".
bool ImportKovraInto(DocumentWindow& window, RecordTable& table, uint8_t kind, uint8_t form,
                     HeaderValues& header);
bool ImportMobileInto(DocumentWindow& window, RecordTable& table, uint8_t kind,
                      HeaderValues& header);
bool ImportShekouInto(DocumentWindow& window, RecordTable& table, uint8_t kind);

// The answers of a return window, from its succeeded and failed tables.
bool ExportKovraFrom(RecordTable* succeeded, RecordTable* failed, uint8_t form);
bool ExportMobileFrom(RecordTable* succeeded, RecordTable* failed);
bool ExportShekouFrom(RecordTable* succeeded, RecordTable* failed);

}  // namespace ordal
