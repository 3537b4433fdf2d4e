#pragma once

#include <optional>

#include "app/dialog_base.h"
#include "datafiles/batch_return_order.h"

class QLineEdit;
class QToolButton;

namespace ordal {

// The re-ordering tool's dialog: the data file, the return file and the new return file,
// chosen with the "..." buttons into read-only boxes.
class TDlgBatchHuiPanOrder : public TDlgBase {
  Q_OBJECT
 public:
  explicit TDlgBatchHuiPanOrder(QWidget* parent = nullptr);

  TBatchHuiPanOrderPaths Paths() const;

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
std::optional<TBatchHuiPanOrderPaths> ShowBatchHuiPanOrderDialog(QWidget* parent);

// 工具 › 批量开户回盘调整: runs the tool with its dialog and the shared progress dialog.
void RunBatchHuiPanOrderTool(QWidget* parent);

}  // namespace ordal
