#pragma once

#include <QString>

#include <functional>

namespace ordal {

class ImportReport;
class RecordTable;
class FileFormat;
class DocumentWindow;

// Runs an import the way every window does it: the operator reads into a staging table,
// its findings are shown for review, and only the records the clerk accepts are stored.
// A failed or cancelled read, a cancelled review or nothing to take leaves the window's
// records and total exactly as they were. Returns whether the document changed.
//
// `op` is set up by the caller (file, kind, fields, options); `table` is the window's
// document table, which the stored records join (after its own go, when 清空现有数据 was
// chosen). The records stored are one undo step named `label`.
bool RunStagedImport(DocumentWindow& window, RecordTable& table, FileFormat& op,
                     const QString& label = QStringLiteral("导入"));

// Shows the findings and answers whether to store the records that can be taken. The
// window's review dialog by default; tests put their own in its place (an empty function
// restores the dialog).
using ImportReviewer = std::function<bool(const ImportReport& report)>;
void ReplaceImportReviewer(ImportReviewer reviewer);

}  // namespace ordal
