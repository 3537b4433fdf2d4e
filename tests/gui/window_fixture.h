#pragma once

// What the window tests set up before each test and take down after it. A test class derives
// from it beside QObject (QObject first), calls Begin() in init() and End() in cleanup(), and
// uses the members as its own.

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <memory>
#include <vector>

#include "documents/document_window.h"
#include "documents/payroll_window.h"
#include "documents/staged_import_command.h"
#include "feedback/import_report.h"
#include "formats/port_file_choice.h"
#include "history/history_switch.h"
#include "payroll_test_support.h"
#include "registry/agreement_item.h"
#include "scripted_prompter.h"
#include "shell/document_registry.h"
#include "shell/main_window.h"
#include "widgets/prompter.h"

namespace ordal::testing {

class WindowFixture {
 protected:
  struct Parts {
    bool configFolder = true;       // a configuration folder of its own, with the shipped settings
    bool history = true;            // false: the payee history is off in that folder
    bool keylessAgreement = false;  // payroll agreement A002 "无密钥协议" without a key
    // The import review answers reviewAnswer_ and keeps each report in reviewed_.
    bool reviewImports = false;
    bool documentWindows = false;  // the program's own document windows, registered anew
  };

  void Begin() { Begin(Parts{}); }
  void Begin(const Parts& parts) {
    if (parts.configFolder) config_ = std::make_unique<ConfigFolder>();
    if (!parts.history) HistorySwitch::SetEnabled(false);
    if (parts.keylessAgreement)
      AddAgreement(kAgreementPayroll, QStringLiteral("A002"), QStringLiteral("无密钥协议"), "");
    prompter_ = std::make_unique<ScriptedPrompter>();
    SetPrompter(prompter_.get());
    reviewed_.clear();
    reviewAnswer_ = true;
    if (parts.reviewImports) {
      ReplaceImportReviewer([this](const ImportReport& report) {
        reviewed_.push_back(report);
        return reviewAnswer_;
      });
    }
    if (parts.documentWindows) {
      DocumentRegistry::Clear();
      RegisterDocumentWindows();
    }
  }

  // A main window of the size, shown; false when it was never exposed.
  [[nodiscard]] bool ShowMainWindow(int width, int height) {
    main_ = std::make_unique<MainWindow>();
    main_->resize(width, height);
    main_->show();
    return QTest::qWaitForWindowExposed(main_.get());
  }

  // A new 代发 window from the main window's menu, ready to take records: the keyless
  // agreement A002, the first currency and the period 202612 chosen, and nothing modified.
  PayrollWindow* NewPayrollWindow() {
    main_->miNewDaiFa->trigger();
    auto* w = qobject_cast<PayrollWindow*>(main_->ActiveChild());
    if (w != nullptr) {
      w->cbCnvNbr->setCurrentIndex(w->cbCnvNbr->findText(QStringLiteral("A002")));
      emit w->cbCnvNbr->activated(w->cbCnvNbr->currentIndex());
      w->cbCcyNbr->setCurrentIndex(0);
      Type(w->EditYear, QStringLiteral("202612"));
      w->SetModified(false);
      w->NotifyDocumentState();
    }
    return w;
  }

  // Left unsaved windows close without asking; every replaced dialog is the real one again.
  void End() {
    if (main_) {
      for (DocumentWindow* child : main_->Children()) child->SetModified(false);
      main_.reset();
    }
    DocumentRegistry::Clear();
    ReplaceImportReviewer({});
    ReplacePortDialog({});
    ReplaceReturnExportDialog({});
    SetPrompter(nullptr);
    prompter_.reset();
    config_.reset();
  }

  std::unique_ptr<ConfigFolder> config_;
  std::unique_ptr<ScriptedPrompter> prompter_;
  std::vector<ImportReport> reviewed_;
  bool reviewAnswer_ = true;
  std::unique_ptr<MainWindow> main_;
};

}  // namespace ordal::testing
