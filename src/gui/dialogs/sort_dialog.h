#pragma once

#include "widgets/dialog_base.h"
#include "widgets/search_types.h"

class QComboBox;
class QRadioButton;

namespace ordal {

// The sort dialog: a first and a second sort column, each "无" or a field, ascending or
// descending.
class SortDialog : public DialogBase {
  Q_OBJECT
 public:
  SortDialog(const RecordTable& table, const IndexInfo& info, QWidget* parent = nullptr);

  // The choice as it stands in the dialog.
  IndexInfo Choice() const;

  // A sort column's controls: "无" or a field, and its direction.
  struct Key {
    QComboBox* field = nullptr;
    QRadioButton* ascending = nullptr;
    QRadioButton* descending = nullptr;
  };
  Key First;
  Key Second;

 private:
  const RecordTable& table_;
};

// Shows the sort dialog; true when it closed with OK, `info` then holding the choice.
bool ShowIndexDialog(RecordTable& table, IndexInfo& info);

}  // namespace ordal
