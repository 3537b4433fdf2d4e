#pragma once

#include "records/currency.h"

class QWidget;

namespace ordal {

class RecordTable;

// Add keys any number of new records one after another; modify changes the current record.
enum class BatchDialogMode { Add = 0, Modify = 1 };

// Shows the batch account-opening record dialog modally over `table` (a batch account-opening
// table, open). Returns whether any record was stored during this showing (`Changed`); then
// `amountDelta` holds the change to the total of XTRXAMT that the stored records made (set to
// 0 otherwise). In modify mode the record after the changed one becomes current once it is
// stored. A record still pending when the dialog closes is cancelled.
bool ShowBatchLaiPanDialog(QWidget* parent, RecordTable& table, BatchDialogMode mode,
                           Currency& amountDelta);

}  // namespace ordal
