/*
 * Turns the changes a record table reports into steps and plays them backwards or forwards. The
 * table calls Appended, Replaced, Removed and Detached; these become entries in the step being
 * built, and EndStep, or closeLoneStep for a change outside a step, moves that step into steps_.
 * done_ splits steps_ into what Undo walks back and what Redo repeats. Data moves between entry
 * and table on the way: records cut off by an undo wait in the entry until the redo hands them
 * back.
 */
#include "records/record_history.h"

namespace ordal {

struct RecordHistory::Entry {
  enum class Kind { Appended, Replaced, Removed, Detached };
  Kind kind = Kind::Appended;
  int pos = 0;
  int count = 0;                    // Appended: records from pos on
  QByteArray stored{};              // Replaced: the other version; Removed: the record
  RecordTable::Detached records{};  // Detached, and Appended while undone
};

struct RecordHistory::Step {
  QString label;
  std::vector<Entry> entries;
};

namespace {

// A replacement undoes and redoes the same way: the stored version and the other swap places.
void swapStored(RecordTable& table, int pos, QByteArray& other) {
  // StoredRecord returns a copy, so it outlives the block that ReplaceStored retires.
  QByteArray now = table.StoredRecord(pos);
  table.ReplaceStored(pos, other);
  other = std::move(now);
}

// Undo and redo change the table themselves; those changes must not enter the history.
class MutedJournal {
 public:
  MutedJournal(RecordTable& table, RecordTableJournal* journal) : table_(table) {
    table_.SetJournal(nullptr);
    journal_ = journal;
  }
  ~MutedJournal() { table_.SetJournal(journal_); }
  MutedJournal(const MutedJournal&) = delete;
  MutedJournal& operator=(const MutedJournal&) = delete;

 private:
  RecordTable& table_;
  RecordTableJournal* journal_ = nullptr;
};

}  // namespace

RecordHistory::RecordHistory(RecordTable& table) : table_(&table) { table_->SetJournal(this); }

RecordHistory::~RecordHistory() {
  // Another journal may have been set since; only this one is taken off.
  if (table_ && table_->Journal() == this) table_->SetJournal(nullptr);
}

void RecordHistory::BeginStep(const QString& label) {
  if (depth_++ > 0) return;
  building_ = std::make_unique<Step>();
  building_->label = label;
}

bool RecordHistory::EndStep() {
  // An EndStep without its BeginStep changes nothing, and an inner one only lowers the depth.
  if (depth_ == 0 || --depth_ > 0) return false;
  std::unique_ptr<Step> step = std::move(building_);
  if (!step || step->entries.empty()) return false;
  steps_.push_back(std::move(step));
  ++done_;
  return true;
}

// While a step is open neither undo nor redo works, as its entries are not in steps_ yet.
bool RecordHistory::CanUndo() const { return table_ && depth_ == 0 && done_ > 0; }
bool RecordHistory::CanRedo() const { return table_ && depth_ == 0 && done_ < steps_.size(); }

QString RecordHistory::UndoLabel() const {
  return CanUndo() ? steps_[done_ - 1]->label : QString();
}
QString RecordHistory::RedoLabel() const { return CanRedo() ? steps_[done_]->label : QString(); }

int RecordHistory::StepCount() const { return int(done_); }

bool RecordHistory::Undo() {
  if (!CanUndo()) return false;
  Step& step = *steps_[done_ - 1];
  {
    MutedJournal muted(*table_, this);
    ControlsDisabledScope quiet(table_);
    // Backwards, because a position holds only in the state right after its change: after removing
    // 5 and then 2, the record at 2 must come back first.
    for (auto it = step.entries.rbegin(); it != step.entries.rend(); ++it) undoEntry(*it);
  }
  --done_;
  return true;
}

bool RecordHistory::Redo() {
  if (!CanRedo()) return false;
  Step& step = *steps_[done_];
  {
    MutedJournal muted(*table_, this);
    ControlsDisabledScope quiet(table_);
    for (Entry& entry : step.entries) redoEntry(entry);
  }
  ++done_;
  return true;
}

void RecordHistory::undoEntry(Entry& entry) {
  switch (entry.kind) {
    case Entry::Kind::Appended:
      // All records from pos on belong to this entry, since later changes are already undone.
      entry.records = table_->DetachFrom(entry.pos);
      break;
    case Entry::Kind::Replaced:
      swapStored(*table_, entry.pos, entry.stored);
      break;
    case Entry::Kind::Removed:
      table_->InsertStored(entry.pos, entry.stored);
      break;
    case Entry::Kind::Detached:
      table_->Attach(std::move(entry.records));
      break;
  }
}

void RecordHistory::redoEntry(Entry& entry) {
  switch (entry.kind) {
    case Entry::Kind::Appended:
      table_->Attach(std::move(entry.records));
      break;
    case Entry::Kind::Replaced:
      swapStored(*table_, entry.pos, entry.stored);
      break;
    case Entry::Kind::Removed:
      table_->RemoveStored(entry.pos);
      break;
    case Entry::Kind::Detached:
      entry.records = table_->DetachFrom(entry.pos);
      break;
  }
}

void RecordHistory::Clear() {
  steps_.clear();
  done_ = 0;
  // An open step stays open, so its EndStep still matches.
  if (building_) building_->entries.clear();
  saved_ = 0;
}

void RecordHistory::MarkSaved() { saved_ = long(done_); }

void RecordHistory::MarkSavedUnreachable() { saved_ = -1; }

bool RecordHistory::AtSavedState() const { return saved_ == long(done_); }

RecordHistory::Step& RecordHistory::openStep() {
  if (done_ < steps_.size()) {
    steps_.resize(done_);
    // Saved at 3, one undo, then a change: done_ is 2 and climbs to 3 again with other records, so
    // 3 must no longer count as saved.
    if (saved_ > long(done_)) saved_ = -1;
  }
  if (!building_) building_ = std::make_unique<Step>();
  return *building_;
}

// A change outside BeginStep/EndStep is a step by itself.
void RecordHistory::closeLoneStep() {
  if (depth_ > 0 || !building_) return;
  steps_.push_back(std::move(building_));
  ++done_;
}

void RecordHistory::Appended(int pos) {
  Step& step = openStep();
  if (!step.entries.empty()) {
    Entry& last = step.entries.back();
    // Appends at 5, 6 and 7 in one step become one entry, pos 5 and count 3, which a single
    // DetachFrom(5) undoes.
    if (last.kind == Entry::Kind::Appended && last.pos + last.count == pos) {
      ++last.count;
      closeLoneStep();
      return;
    }
  }
  record({.kind = Entry::Kind::Appended, .pos = pos, .count = 1});
}

void RecordHistory::record(Entry entry) {
  openStep().entries.push_back(std::move(entry));
  closeLoneStep();
}

void RecordHistory::Replaced(int pos, const QByteArray& before) {
  record({.kind = Entry::Kind::Replaced, .pos = pos, .stored = before});
}

void RecordHistory::Removed(int pos, const QByteArray& before) {
  record({.kind = Entry::Kind::Removed, .pos = pos, .stored = before});
}

void RecordHistory::Detached(int pos, RecordTable::Detached&& records) {
  record({.kind = Entry::Kind::Detached, .pos = pos, .records = std::move(records)});
}

void RecordHistory::Reset() { Clear(); }

void RecordHistory::TableDestroyed() {
  // CanUndo, CanRedo and the destructor test table_, so they leave the table alone after this.
  Clear();
  table_ = nullptr;
}

}  // namespace ordal
