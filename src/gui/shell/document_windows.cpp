/*
 * Tells the DocumentRegistry how to make each document window and run each tool. The main window
 * reaches them through the registered functions, by kind or command number. Window factories
 * return a new window that the caller must take over; readers and tools report success or change
 * by their bool.
 */
#include "dialogs/agreement_dialog.h"
#include "dialogs/batch_return_order_dialog.h"
#include "dialogs/file_association_dialog.h"
#include "documents/batch_opening_window.h"
#include "documents/batch_return_window.h"
#include "documents/payroll_return_window.h"
#include "documents/payroll_window.h"
#include "formats/port_dialog.h"
#include "shell/document_registry.h"

namespace ordal {

// Each document window and tool adds its registration here as it joins the program.
void RegisterDocumentWindows() {
  // Kinds 0 and 1 share one factory function, which receives the kind to tell them apart.
  DocumentRegistry::RegisterWindow(0, [] { return NewLaiPanWindow(0); });
  DocumentRegistry::RegisterWindow(1, [] { return NewLaiPanWindow(1); });
  DocumentRegistry::RegisterWindow(2, [] { return new PayrollReturnWindow; });
  DocumentRegistry::RegisterWindow(3, [] { return NewBatchLaiPanWindow(); });
  DocumentRegistry::RegisterWindow(4, [] { return new BatchReturnWindow; });
  DocumentRegistry::RegisterTool(DocumentRegistry::ToolCommand::Agreements, RunBaseInfoDialog);
  InstallPortDialogs();
  DocumentRegistry::RegisterForeignOpen(
      DocumentRegistry::ForeignOpen::OldDbfData, [] { return new PayrollWindow; },
      [](DocumentWindow& child) {
        // The reader is handed the base class. A window of another class gives nullptr here and so
        // false, which makes MainWindow::placeAndRead drop the window.
        auto* window = qobject_cast<PayrollWindow*>(&child);
        return window != nullptr && window->OpenOldDBF();
      });
  DocumentRegistry::RegisterForeignOpen(
      DocumentRegistry::ForeignOpen::BankDbfReturn, [] { return new PayrollReturnWindow; },
      [](DocumentWindow& child) {
        auto* window = qobject_cast<PayrollReturnWindow*>(&child);
        return window != nullptr && window->OpenOldDBFReturn();
      });
  DocumentRegistry::RegisterTool(DocumentRegistry::ToolCommand::FileAssociation,
                                 [](QWidget* owner) {
                                   ShowFileAssociationDialog(owner);
                                   // Reports no change. MainWindow::runTool acts on a change after
                                   // the Agreements tool alone, so nothing is lost.
                                   return false;
                                 });
  DocumentRegistry::RegisterTool(DocumentRegistry::ToolCommand::BatchReturnOrder,
                                 [](QWidget* owner) {
                                   RunBatchHuiPanOrderTool(owner);
                                   return false;
                                 });
}

}  // namespace ordal
