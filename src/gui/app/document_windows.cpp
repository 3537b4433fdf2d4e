/*
 * Fills the DocumentRegistry with functions: numbers 0 to 4 make document windows, tool commands
 * run dialogs, and a foreign-open entry pairs a window factory with the step that loads data into
 * it. No window is made during registration; the lambdas run when they are called later.
 */
#include "app/document_registry.h"
#include "app/file_association_dialog.h"
#include "porting/port_dialog.h"
#include "records/base_info_dialog.h"
#include "windows/batch_huipan_form.h"
#include "windows/batch_laipan_form.h"
#include "windows/batch_return_order_dialog.h"
#include "windows/huipan_form.h"
#include "windows/laipan_form.h"

namespace ordal {

// Each document window and tool adds its registration here as it joins the program.
void RegisterDocumentWindows() {
  // Numbers 0 and 1 share one factory function and differ in the argument it gets.
  DocumentRegistry::RegisterWindow(0, [] { return NewLaiPanWindow(0); });
  DocumentRegistry::RegisterWindow(1, [] { return NewLaiPanWindow(1); });
  DocumentRegistry::RegisterWindow(2, [] { return new TFormHuiPan; });
  DocumentRegistry::RegisterWindow(3, [] { return NewBatchLaiPanWindow(); });
  DocumentRegistry::RegisterWindow(4, [] { return new TFormBatchHuiPan; });
  DocumentRegistry::RegisterTool(DocumentRegistry::ToolCommand::Agreements, RunBaseInfoDialog);
  InstallPortDialogs();
  // The loading step receives its window as a TFormChild and must cast it back; qobject_cast gives
  // null for another class, and the step then answers false without loading.
  DocumentRegistry::RegisterForeignOpen(
      DocumentRegistry::ForeignOpen::OldDbfData, [] { return new TFormLaiPan; },
      [](TFormChild& child) {
        auto* window = qobject_cast<TFormLaiPan*>(&child);
        return window != nullptr && window->OpenOldDBF();
      });
  DocumentRegistry::RegisterForeignOpen(
      DocumentRegistry::ForeignOpen::BankDbfReturn, [] { return new TFormHuiPan; },
      [](TFormChild& child) {
        auto* window = qobject_cast<TFormHuiPan*>(&child);
        return window != nullptr && window->OpenOldDBFReturn();
      });
  // The dialog's outcome is not passed on: the tool answers false however it ends.
  DocumentRegistry::RegisterTool(DocumentRegistry::ToolCommand::FileAssociation,
                                 [](QWidget* owner) {
                                   ShowFileAssociationDialog(owner);
                                   return false;
                                 });
  DocumentRegistry::RegisterTool(DocumentRegistry::ToolCommand::BatchReturnOrder,
                                 [](QWidget* owner) {
                                   RunBatchHuiPanOrderTool(owner);
                                   return false;
                                 });
}

}  // namespace ordal
