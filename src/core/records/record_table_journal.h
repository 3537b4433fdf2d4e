#pragma once

#include <QByteArray>

#include "records/record_table.h"

namespace ordal {

// Told of every change to a table's records, in natural positions, so that the change can be
// taken back. A stored record is the table's own encoding of it (RecordTable::StoredRecord).
// The table is not told of changes made while it replays them (undo and redo mute it).
class RecordTableJournal {
 public:
  virtual ~RecordTableJournal() = default;
  // A new record was stored at `pos`, the end of the natural order.
  virtual void Appended(int pos) = 0;
  // The record at `pos` was changed; `before` is what it held.
  virtual void Replaced(int pos, const QByteArray& before) = 0;
  // The record that was at `pos` was removed; `before` is what it held.
  virtual void Removed(int pos, const QByteArray& before) = 0;
  // The records from `pos` to the end were removed; `records` holds them, storage and all.
  virtual void Detached(int pos, RecordTable::Detached&& records) = 0;
  // The table was opened anew or closed: nothing before can be taken back.
  virtual void Reset() = 0;
  // The table is being destroyed: the journal must not reach it any more.
  virtual void TableDestroyed() = 0;
};

}  // namespace ordal
