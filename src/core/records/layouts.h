#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

#include "records/record_table.h"

namespace ordal {

// Each layout operation closes the table (its records are lost), replaces its fields with
// those of the layout and opens it empty, with column titles, widths and display formats.

// Payroll and withholding data (kinds 0 and 1).
void DefineLaiPanTable(RecordTable& table);
// Payroll and withholding return (kind 2): succeeded records, or failed ones.
void DefineHuiPanTable(RecordTable& table, bool succeeded);
// Batch account opening data (kind 3).
void DefineBatchLaiPanTable(RecordTable& table);
// Batch account opening return (kind 4): succeeded records, or failed ones.
void DefineBatchHuiPanTable(RecordTable& table, bool succeeded);

// The layout of a file kind; `firstTable` picks the succeeded-records table of the return
// kinds and is ignored for the others. False (and the table untouched) for kinds without one.
bool DefineTableForKind(RecordTable& table, int kind, bool firstTable);

// The header value names that travel with a kind, in file order; empty for kind 3 and others.
QList<QByteArray> HeaderValueNames(int kind);

// The currency pick list: "10 : 人民币" ... in the order the windows offer it.
const QStringList& CurrencyItems();

}  // namespace ordal
