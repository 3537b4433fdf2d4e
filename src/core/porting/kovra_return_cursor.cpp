/*
 * Keeps the place in one return table together with a used flag per record, both reset by a
 * restart.
 */
#include "porting/kovra_return_cursor.h"

#include "records/record_table.h"

namespace ordal {

KovraReturnCursor::KovraReturnCursor(RecordTable* table) : Table(table) { Restart(); }

int KovraReturnCursor::Count() const { return Table ? Table->RecordCount() : 0; }

void KovraReturnCursor::Restart() {
  Row = 0;
  Used.assign(size_t(Count()), false);
}

}  // namespace ordal
