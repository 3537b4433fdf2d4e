#pragma once

#include <QList>

#include "config/association_store.h"
#include "config/file_association.h"
#include "widgets/dialog_base.h"

class QCheckBox;

namespace ordal {

// 工具 › 文件关联...: one check box per data-file extension; 确定 associates the newly checked
// ones and gives the unchecked ones back to their previous owners.
class FileAssociationDialog : public DialogBase {
  Q_OBJECT
 public:
  FileAssociationDialog(AssociationRegistry& registry, const QString& programPath,
                        QWidget* parent = nullptr);

  // Reads the state of each extension and checks its box accordingly.
  void Load();

  // .agf, .agk, .agh, .btk, .bth in this order.
  QList<QCheckBox*> CheckBoxes;

 protected:
  bool CheckOk() override;

 private:
  FileAssociation::States checked() const;

  AssociationRegistry& registry_;
  QString programPath_;
  FileAssociation::States loaded_{};
};

// Shows the dialog over the desktop's registry for this program file.
void ShowFileAssociationDialog(QWidget* parent);

}  // namespace ordal
