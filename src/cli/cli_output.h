#pragma once

#include <QByteArray>
#include <QString>

namespace ordal::cli {

// Standard output and error carry UTF-8.
void PrintOut(const QString& text);
void PrintOut(const QByteArray& utf8);
void PrintError(const QString& text);

}  // namespace ordal::cli
