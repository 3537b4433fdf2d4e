#pragma once

namespace ordal {

// Told about changes so that views (the grid's item model) can follow. While the table's
// controls are disabled, nothing is sent; enabling them sends one TableReset.
class RecordTableObserver {
 public:
  virtual ~RecordTableObserver() = default;
  virtual void TableReset() {}
  virtual void RecordInserted(int /*row*/) {}
  virtual void RecordRemoved(int /*row*/) {}
  virtual void RecordChanged(int /*row*/) {}
  virtual void CurrentChanged(int /*row*/) {}
};

}  // namespace ordal
