#pragma once

#include "datafiles/port_file_info.h"
#include "widgets/dialog_base.h"
#include "widgets/separator_box.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace ordal {

// The return-export dialog: the folder, the names of the succeeded and the failed records'
// files, which of them to write and the text separator.
class ReturnExportDialog : public DialogBase {
  Q_OBJECT
 public:
  explicit ReturnExportDialog(const ReturnExportFileInfo& info, QWidget* parent = nullptr);

  // TAB, ",", ";" or "|" after the selected button; a blank when none is.
  char GetSeparator() const;
  // The answer into the record: what ShowReturnExportDialog hands back on 确定.
  void ReadAnswer(ReturnExportFileInfo& info) const;

  QLineEdit* EditDir = nullptr;
  QPushButton* btnDir = nullptr;
  QLineEdit* EditSuccFile = nullptr;
  QLineEdit* EditFailFile = nullptr;
  QCheckBox* ckSucc = nullptr;
  QCheckBox* ckFail = nullptr;
  SeparatorBox* gbSeparator = nullptr;

  void btnDirClick();
  void EditDirExit();
  void EditFileExit(QLineEdit* box);

 protected:
  bool CheckOk() override;

 private:
  void buildForm();
  void setUp();

  ReturnExportFileInfo info_;
};

// Runs ReturnExportDialog over the record: true and the out fields filled on 确定.
bool ShowReturnExportDialog(ReturnExportFileInfo& info);

}  // namespace ordal
