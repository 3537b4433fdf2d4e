#pragma once

#include "widgets/dialog_base.h"
#include "widgets/search_types.h"

class QButtonGroup;
class QLineEdit;
class QListWidget;
class QToolButton;

namespace ordal {

// The find dialog: a list of field conditions, at most one per field, edited from the list of
// the table's fields, six comparison buttons and a value box.
class SearchDialog : public DialogBase {
  Q_OBJECT
 public:
  SearchDialog(const RecordTable& table, const SearchConditions& conditions,
               QWidget* parent = nullptr);

  // What 确定 accepted; meaningful after the dialog closed with OK.
  const SearchConditions& Conditions() const { return accepted_; }

  QListWidget* lstFields = nullptr;
  QListWidget* lstConditions = nullptr;
  QLineEdit* EditValue = nullptr;
  QToolButton* btnAdd = nullptr;
  QToolButton* btnRemove = nullptr;
  // "=", "<>", ">", "<", ">=", "<=" in this order.
  QList<QToolButton*> OperatorButtons;

  // The operator button that is down.
  CompareOp SelectedOperator() const;

 protected:
  bool CheckOk() override;

 private:
  void addCondition();
  void removeCondition();
  void showConditions();
  QString entryText(const SearchCondition& condition) const;

  const RecordTable& table_;
  SearchConditions working_;
  SearchConditions accepted_;
  QButtonGroup* operators_ = nullptr;
};

// Shows the find dialog; true when it closed with OK, `conditions` then rewritten from it.
bool ShowSearchDialog(RecordTable& table, SearchConditions& conditions);

}  // namespace ordal
