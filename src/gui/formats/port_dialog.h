#pragma once

#include <functional>

#include "datafiles/port_file_info.h"
#include "widgets/dialog_base.h"
#include "widgets/separator_box.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace ordal {

// The import/export dialog: the file (or folder) to read or write, whether to clear the
// document's records, and per format the text separator, the first sheet row and column, or
// which records of a bank return to take.
class PortDialog : public DialogBase {
  Q_OBJECT
 public:
  explicit PortDialog(const PortFileInfo& info, QWidget* parent = nullptr);

  bool RowColumnMode() const { return rowColumnMode_; }
  bool ReturnPartMode() const { return returnPartMode_; }
  // TAB, ",", ";" or "|" after the checked button; a blank when none is.
  char GetSeparator() const;
  // The dialog's answer into the record: what ShowPortDialog hands back on 确定.
  void ReadAnswer(PortFileInfo& info) const;

  QLineEdit* EditFileName = nullptr;
  QPushButton* btnFile = nullptr;
  QLabel* lblPlate = nullptr;
  QGroupBox* gbOption = nullptr;
  QRadioButton* rbClearData = nullptr;
  QRadioButton* rbReserveData = nullptr;
  SeparatorBox* gbSeparator = nullptr;
  QGroupBox* gbRowCol = nullptr;
  QLineEdit* EditRow = nullptr;
  QLineEdit* EditCol = nullptr;
  QGroupBox* gbOption2 = nullptr;
  QRadioButton* rbSuccData = nullptr;
  QRadioButton* rbFailData = nullptr;
  QRadioButton* rbAllData = nullptr;

  void btnFileClick();

 protected:
  // The checks of the file box; in the row/column mode also the two numbers.
  bool CheckOk() override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void buildForm();
  void setUp();
  void EditRowExit(QLineEdit* box);

  PortFileInfo info_;
  bool rowColumnMode_ = false;
  bool returnPartMode_ = false;
  bool fitted_ = false;
  int exitChecks_ = 0;  // the latest queued check of a row or column box
  QButtonGroup* clearKeep_ = nullptr;
};

// Runs PortDialog over the record: true and the out fields filled on 确定; false and the record
// unchanged otherwise.
bool ShowPortDialog(PortFileInfo& info);

// Whether an Excel import's dialog shows the hint to use the template: the shell answers it by
// the active document (a batch account-opening one); without an answer it is not shown.
void SetTemplateHintQuery(std::function<bool()> query);

// Puts ShowPortDialog and ShowReturnExportDialog behind the file choices (port_file_choice.h).
void InstallPortDialogs();

}  // namespace ordal
