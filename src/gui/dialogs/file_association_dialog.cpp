/*
 * Shows one check box per associable extension and applies the difference between two snapshots.
 * Load() reads the registry into loaded_ and the boxes; on 确定 that snapshot and the boxes' current
 * state go to FileAssociation::Apply together. Load() must therefore run before the dialog is
 * shown, or loaded_ would still be all false.
 */
#include "dialogs/file_association_dialog.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QVBoxLayout>

#include "config/file_association.h"
#include "text/ordal_error.h"
#include "widgets/prompter.h"

namespace ordal {

FileAssociationDialog::FileAssociationDialog(AssociationRegistry& registry,
                                             const QString& programPath, QWidget* parent)
    : DialogBase(parent), registry_(registry), programPath_(programPath) {
  setObjectName(QStringLiteral("DlgFileAsso"));
  SetHeading(QStringLiteral("文件类型关联"));
  auto* layout = new QVBoxLayout(ContentArea());
  layout->setContentsMargins(8, 0, 8, 0);
  for (const AssociationKind& kind : AssociationKinds()) {
    auto* box = new QCheckBox(kind.caption, ContentArea());
    // The object name drops the dot and capitalises the first letter: ".agf" gives "ckAgf".
    box->setObjectName(QStringLiteral("ck") + kind.extension.mid(1, 1).toUpper() +
                       kind.extension.mid(2));
    CheckBoxes << box;
    layout->addWidget(box);
  }
}

void FileAssociationDialog::Load() {
  loaded_ = FileAssociation::Load(registry_);
  // Boxes and states are matched by position alone, so both must keep the order of
  // AssociationKinds().
  for (int i = 0; i < kAssociationCount; ++i) CheckBoxes[i]->setChecked(loaded_[size_t(i)]);
}

FileAssociation::States FileAssociationDialog::checked() const {
  FileAssociation::States states{};
  for (int i = 0; i < kAssociationCount; ++i) states[size_t(i)] = CheckBoxes[i]->isChecked();
  return states;
}

bool FileAssociationDialog::CheckOk() {
  try {
    FileAssociation::Apply(registry_, loaded_, checked(), programPath_);
  } catch (const OrdalError& e) {
    // What was written before the refusal stays; the dialog closes as it always does.
    CurrentPrompter().MsgBox(e.message(), MsgKind::Error, MsgButtons::Ok);
  }
  return true;
}

void ShowFileAssociationDialog(QWidget* parent) {
  // Declared before the dialog, which keeps a reference to it, so it is destroyed after the
  // dialog.
  const std::unique_ptr<AssociationRegistry> registry = SystemAssociationRegistry();
  FileAssociationDialog dialog(
      *registry, QDir::toNativeSeparators(QCoreApplication::applicationFilePath()), parent);
  dialog.Load();
  dialog.exec();
}

}  // namespace ordal
