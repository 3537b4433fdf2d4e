#pragma once

#include <QString>

#include <memory>
#include <vector>

#include "records/record_table_journal.h"

namespace ordal {

// The undo and redo history of one table's records. It keeps the change, not a copy of the
// table: a new record costs its position, a changed or deleted one its old stored form, a
// clear the records themselves, moved out of the table without a copy.
//
// Every change between BeginStep and EndStep is one step; a change outside them is a step
// of its own. A change after an undo drops what could have been redone.
class RecordHistory : public RecordTableJournal {
 public:
  explicit RecordHistory(RecordTable& table);
  ~RecordHistory() override;
  RecordHistory(const RecordHistory&) = delete;
  RecordHistory& operator=(const RecordHistory&) = delete;

  // Steps nest; the outermost one names the step.
  void BeginStep(const QString& label);
  // Closes the step; a step that changed nothing is dropped. True when the outermost step
  // closed with a change.
  bool EndStep();

  bool CanUndo() const;
  bool CanRedo() const;
  QString UndoLabel() const;  // the label of the step Undo takes back; empty for none
  QString RedoLabel() const;
  // Take back / redo one step; false when there was nothing to do.
  bool Undo();
  bool Redo();
  int StepCount() const;  // steps that can be undone

  // Forgets every step (a file was opened in the document).
  void Clear();
  // The document was saved as it stands now; AtSavedState() holds until the records change.
  void MarkSaved();
  // Something outside the records changed since the save: undo can no longer reach it.
  void MarkSavedUnreachable();
  bool AtSavedState() const;

  // RecordTableJournal
  void Appended(int pos) override;
  void Replaced(int pos, const QByteArray& before) override;
  void Removed(int pos, const QByteArray& before) override;
  void Detached(int pos, RecordTable::Detached&& records) override;
  void Reset() override;
  void TableDestroyed() override;

 private:
  struct Entry;
  struct Step;
  Step& openStep();
  void closeLoneStep();
  void record(Entry entry);
  void undoEntry(Entry& entry);
  void redoEntry(Entry& entry);

  RecordTable* table_;  // nullptr once the table is gone
  std::vector<std::unique_ptr<Step>> steps_;
  size_t done_ = 0;  // steps_[0, done_) can be undone, the rest redone
  std::unique_ptr<Step> building_;
  int depth_ = 0;
  // The number of done steps at the last save; -1 when no undo or redo reaches it.
  long saved_ = 0;
};

}  // namespace ordal
