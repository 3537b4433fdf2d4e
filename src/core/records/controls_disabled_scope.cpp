/*
 * Pairs DisableControls with EnableControls over a scope, so early returns and exceptions
 * re-enable too; a null table is ignored.
 */
#include "records/controls_disabled_scope.h"

#include "records/record_table.h"

namespace ordal {

ControlsDisabledScope::ControlsDisabledScope(RecordTable* table) : table_(table) {
  if (table_) table_->DisableControls();
}

ControlsDisabledScope::~ControlsDisabledScope() {
  if (table_) table_->EnableControls();
}

}  // namespace ordal
