#pragma once

#include <QString>

#include <optional>

namespace ordal {

class Prompter;

// The name a workbook is saved under. This program writes xlsx only, so a name ending in .xls
// is never written as chosen: the person is offered the same name with .xlsx instead (and
// asked again when a file of that name exists). nullopt when the person declines; any other
// name comes back as it is.
std::optional<QString> OfferXlsxInstead(const QString& fileName, Prompter& prompter);

}  // namespace ordal
