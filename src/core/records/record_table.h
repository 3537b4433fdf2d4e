#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "records/condition.h"
#include "records/controls_disabled_scope.h"
#include "records/currency.h"
#include "records/field_def.h"
#include "records/index_def.h"
#include "records/record_table_observer.h"
#include "text/gbk.h"

namespace ordal {

enum class TableState { Closed, Browse, Insert, Edit };

class RecordTableJournal;

// The in-memory table of records behind every document and file operator.
//
// Rows are addressed in the current order: the natural (stored) order, or the order of the
// selected index. The current record is a row; RecNo() is that row + 1. Append() starts a new
// record (placed at the end of the natural order), Edit() starts changing the current one;
// Set...() work on the pending record; Post() stores it, Cancel() drops it.
// Moving to another record (or selecting an index) while a record is pending posts it first;
// Set...() outside Insert and Edit throw OrdalError; Edit() on an empty table starts Append().
class RecordTable {
 public:
  // Records taken out of a table with their storage, to be put back whole; moving one costs
  // nothing, whatever the count.
  class Detached {
   public:
    Detached();
    ~Detached();
    Detached(Detached&& other) noexcept;
    Detached& operator=(Detached&& other) noexcept;
    int Count() const;

   private:
    friend class RecordTable;
    struct Store;
    std::unique_ptr<Store> s;
  };

  RecordTable();
  ~RecordTable();
  RecordTable(const RecordTable&) = delete;
  RecordTable& operator=(const RecordTable&) = delete;

  // --- layout ---
  // Closes the table (discarding records) and removes every field definition.
  void ClearFields();
  void AddField(const FieldDef& def);  // on an open table, closes it first
  // Opens the table, empty, on the fields added.
  void Open();
  // Closes the table, discarding its records; the fields stay.
  void Close();
  bool IsOpen() const;

  int FieldCount() const;
  const FieldDef& Field(int index) const;
  FieldDef& MutableField(int index);  // titles, widths, formats
  // Field index by name, compared without regard to case (Latin letters); -1 when none.
  int FieldIndex(const QByteArray& name) const;

  // --- records ---
  int RecordCount() const;
  bool IsEmpty() const { return RecordCount() == 0; }
  int CurrentRow() const;  // -1 when empty
  int RecNo() const { return CurrentRow() + 1; }
  TableState State() const;

  void First();
  void Next();
  void Prior();
  void Last();
  bool Eof() const;  // after Next() past the last row, or empty
  bool Bof() const;
  void MoveTo(int row);  // clamps to the valid range

  void Append();             // Insert state; the new record is empty (all fields null)
  void Edit();               // Edit state on the current record
  void Post();               // stores the pending record; the stored record becomes current
  void Cancel();             // drops the pending change
  void Delete();             // removes the current record; the next (or last) becomes current
  void Truncate(int count);  // keeps the first `count` records of the natural order
  void Clear();              // removes every record
  // Room for `count` more records, for a reader that knows how many it appends.
  void Reserve(int count);

  // --- values of the current (or pending) record ---
  bool IsNull(int field) const;
  // Text form: texts as stored, amounts as Currency::ToText(), whole numbers in decimal,
  // null as "".
  QByteArray AsText(int field) const;
  Currency AsCurrency(int field) const;  // null -> 0
  int32_t AsInteger(int field) const;    // null -> 0
  // Converts the text to the field's type: a text longer than the field is cut to its size
  // at a character boundary; an amount or whole number that does not convert throws
  // ConversionError. An empty text stores null for amounts and whole numbers.
  void SetAsText(int field, const QByteArray& text);
  void SetAsCurrency(int field, Currency value);
  void SetAsInteger(int field, int32_t value);
  void SetNull(int field);

  // Values of any row in the current order, for views; constant time.
  bool IsNullAt(int row, int field) const;
  QByteArray TextAt(int row, int field) const;
  // The bytes of TextAt() appended to `out`; a text value is copied once, straight from
  // where the table keeps it.
  void AppendTextAt(int row, int field, QByteArray& out) const;
  // The stored bytes of every text value of `row`, read in place in one pass over the record:
  // views[f] for each text field f, empty when null. The entries of the other fields are left
  // as they are. The views hold until the table changes. Needs FieldCount() entries.
  void TextViewsAt(int row, std::vector<QByteArrayView>& views) const;
  Currency CurrencyAt(int row, int field) const;
  int32_t IntegerAt(int row, int field) const;
  // The text a grid shows: the display format applied to amounts.
  QString DisplayTextAt(int row, int field) const;

  // --- copying ---
  // Appends and posts a copy of the source's row: field i takes the value of the source's
  // field sourceFields[i] in this table's type; -1, or a null value, leaves it null.
  void AppendCopyOf(const RecordTable& source, int row, const std::vector<int>& sourceFields);
  // AppendCopyOf for each of the source's rows, in the order given.
  void AppendCopiesOf(const RecordTable& source, const std::vector<int>& rows,
                      const std::vector<int>& sourceFields);
  // Appends every record of a table with the same fields, in the source's current order.
  void AppendAllOf(const RecordTable& source);

  // --- index ---
  // Builds the index and selects it; the current record stays the same record.
  void SetIndex(const IndexDef& index);
  // Back to the natural order.
  void ClearIndex();
  std::optional<IndexDef> CurrentIndex() const;
  // The current order: the index and its rows, to be selected again later without sorting.
  struct Order {
    std::optional<IndexDef> index;
    std::vector<int32_t> rows;  // row -> natural position; empty in the natural order
  };
  Order CurrentOrder() const;
  // Selects an order taken from this table while it held the same records; an order taken
  // from other records is built anew from its index. The current record stays the same record.
  void SetOrder(const Order& order);

  // --- search ---
  // The first row at or after `fromRow` (current order) where every condition holds; -1 when
  // none. Throws ConversionError when a condition's value does not fit its field's type.
  int Find(const std::vector<Condition>& conditions, int fromRow) const;

  // --- stored records, in natural positions (for taking changes back) ---
  int NaturalPosition(int row) const;  // -1 for no such row
  int RowOfNaturalPosition(int pos) const;
  // A copy of the record at `pos` in the table's own encoding; empty for no such record.
  QByteArray StoredRecord(int pos) const;
  // Puts a stored record back at `pos` (0..count), or in place of the one there.
  void InsertStored(int pos, const QByteArray& stored);
  void ReplaceStored(int pos, const QByteArray& stored);
  void RemoveStored(int pos);
  // Takes the records from `pos` to the end out of the table; from 0 the storage itself
  // moves, so a clear of any size costs nothing.
  Detached DetachFrom(int pos);
  // Appends detached records of this layout at the end; into an empty table the storage
  // moves back, and the order under an unchanged index is kept, not rebuilt.
  void Attach(Detached&& records);
  // Told of every change to the records; not owned; nullptr for none.
  void SetJournal(RecordTableJournal* journal);
  RecordTableJournal* Journal() const;

  // --- observers and display controls ---
  void AddObserver(RecordTableObserver* observer);
  void RemoveObserver(RecordTableObserver* observer);
  // Nested: notifications resume when every DisableControls has its EnableControls.
  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const;

 private:
  void postAppended();
  // Stores a pending record before the current one changes; false when the table is closed.
  bool LeaveCurrent();

  struct Impl;
  std::unique_ptr<Impl> d;
};

}  // namespace ordal
