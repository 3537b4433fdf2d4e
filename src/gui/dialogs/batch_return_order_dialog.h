#pragma once

#include <optional>

#include "datafiles/batch_return_order_paths.h"
#include "widgets/dialog_base.h"

class QLineEdit;
class QToolButton;

namespace ordal {

// The re-ordering tool's dialog: the data file, the return file and the new return file,
// chosen with the "..." buttons into read-only boxes.
class BatchReturnOrderDialog : public DialogBase {
  Q_OBJECT
 public:
  explicit BatchReturnOrderDialog(QWidget* parent = nullptr);

  BatchReturnOrderPaths Paths() const;

  QLineEdit* EditLaiPan = nullptr;
  QLineEdit* EditHuiPan = nullptr;
  QLineEdit* EditNewHuiPan = nullptr;
  QToolButton* btnLaiPan = nullptr;
  QToolButton* btnHuiPan = nullptr;

 protected:
  bool CheckOk() override;

 private:
  void chooseLaiPan();
  void chooseHuiPan();
};

// Shows the dialog; the three paths, or nullopt when it is cancelled.
std::optional<BatchReturnOrderPaths> ShowBatchHuiPanOrderDialog(QWidget* parent);

// 工具 › 批量开户回盘调整: runs the tool with its dialog and the shared progress dialog.
void RunBatchHuiPanOrderTool(QWidget* parent);

}  // namespace ordal
