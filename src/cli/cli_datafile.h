#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

#include "datafiles/document.h"
#include "datafiles/standard_format.h"
#include "records/record_table.h"

namespace ordal::cli {

// The kind given with --kind (0 to 4), else the one of the path's extension. Throws
// UsageError when neither names one of the five kinds.
uint8_t KindFor(const QString& path, const std::optional<QString>& kindOption);

// What a reader or writer had to tell the clerk, on standard error, each after its
// caption ("注意: ...") when it has one.
void PrintNotices(const Notices& notices);

// Opens the file as a document window opens it; throws OrdalError with the reader's message
// when it fails.
std::unique_ptr<Document> LoadDataFile(const QString& path, uint8_t kind);
// Throws OrdalError with the outcome's message unless it succeeded.
void ThrowUnlessOk(const FileOutcome& outcome);
// Reads a return file's records (part 0 succeeded, 1 failed, 2 all) into a new payroll
// document, as importing them into a payroll document does.
std::unique_ptr<Document> LoadReturnAsData(const QString& path, uint8_t kind, int part);

// JSON pieces, written in order (QJsonObject would sort the header names).
QByteArray JsonString(const QString& text);
QByteArray JsonGbk(const QByteArray& gbk);

}  // namespace ordal::cli
