#pragma once

#include "app/dialog_base.h"
#include "app/search_types.h"

class QComboBox;
class QRadioButton;

namespace ordal {

// The sort dialog: a first and a second sort column, each "无" or a field, ascending or
// descending.
class TDlgIndex : public TDlgBase {
  Q_OBJECT
 public:
  TDlgIndex(const RecordTable& table, const TIndexInfo& info, QWidget* parent = nullptr);

  // The choice as it stands in the dialog.
  TIndexInfo Choice() const;

  QComboBox* cbFirst = nullptr;
  QComboBox* cbSecond = nullptr;
  QRadioButton* rbFirstAsc = nullptr;
  QRadioButton* rbFirstDesc = nullptr;
  QRadioButton* rbSecondAsc = nullptr;
  QRadioButton* rbSecondDesc = nullptr;

 private:
  const RecordTable& table_;
};

// Shows the sort dialog; true when it closed with OK, `info` then holding the choice.
bool ShowIndexDialog(RecordTable& table, TIndexInfo& info);

}  // namespace ordal
