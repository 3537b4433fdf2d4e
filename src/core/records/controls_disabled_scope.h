#pragma once

namespace ordal {

class RecordTable;

// Keeps a table's controls disabled for a scope, also when an error passes through.
class ControlsDisabledScope {
 public:
  explicit ControlsDisabledScope(RecordTable* table);
  ~ControlsDisabledScope();
  ControlsDisabledScope(const ControlsDisabledScope&) = delete;
  ControlsDisabledScope& operator=(const ControlsDisabledScope&) = delete;

 private:
  RecordTable* table_;
};

}  // namespace ordal
