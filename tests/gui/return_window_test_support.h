#pragma once

// Shared pieces of the two return window tests: a configuration folder with one registered
// agreement, a registry that cannot be read, writing a return file, the sort dialog's
// scripted answer and the texts of a table column or a pick list.

#include <QComboBox>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include "config/app_paths.h"
#include "config/settings.h"
#include "datafiles/standard_format.h"
#include "documents/document_window.h"
#include "records/index_info.h"
#include "records/record_table.h"
#include "registry/agreement_registry.h"
#include "scripted_prompter.h"
#include "shell/document_registry.h"
#include "shell/main_window.h"
#include "text/gbk.h"
#include "widgets/prompter.h"

namespace ordal::testing {

// A configuration folder of its own with the shipped settings and the agreement "CNV001" of
// the given description; a test program calls SetUp in initTestCase and TearDown in
// cleanupTestCase.
class ReturnTestConfig {
 public:
  bool SetUp(const QString& description, Prompter* prompter) {
    if (!dir_.isValid()) return false;
    if (!QFile::copy(QStringLiteral(ORDAL_SOURCE_DIR "/data/ordal.ini"),
                     dir_.filePath(QStringLiteral("ordal.ini"))))
      return false;
    AppPaths::SetConfigDirOverride(dir_.path());
    Settings::Reset();
    AgreementRegistry& registry = GetCnvList();
    registry.Load();
    AgreementItem& item = registry.Add();
    item.Kind = kAgreementPayroll;
    item.Description = ToGbk(description);
    item.SetCurrent("CNV001", "K1");
    registry.Save();
    SetPrompter(prompter);
    return true;
  }
  void TearDown() {
    SetPrompter(nullptr);
    DocumentWindow::ReplaceIndexDialog({});
    AppPaths::SetConfigDirOverride(QString());
    Settings::Reset();
  }

  // A window of type W opening `path` while the registry cannot be read: its records and
  // agreement number show, one error box says why, and only the description is missing
  // (`extra` checks the rest of the header). Once the registry reads again, `description`
  // is back.
  template <class W, typename Extra>
  void CheckDamagedRegistryCostsOnlyTheDescription(const QString& path, int count,
                                                   const QString& description,
                                                   const ScriptedPrompter& prompter, Extra extra) {
    WithDamagedRegistry([&] {
      W form;
      QVERIFY(form.DoOpen(path));
      QVERIFY(form.EditCnvNam->text().isEmpty());
      QCOMPARE(form.cbCnvNbr->currentText(), QStringLiteral("CNV001"));
      QCOMPARE(form.GetRecordCount(), count);
      QCOMPARE(prompter.ShownMessages().size(), size_t(1));
      QCOMPARE(prompter.ShownMessages()[0].kind, MsgKind::Error);
      extra(form);
    });
    W again;
    QVERIFY(again.DoOpen(path));
    QCOMPARE(again.EditCnvNam->text(), description);
  }

  // Runs `body` with Config.dat cut short (the registry cannot be read), then puts the good
  // file back and reloads it.
  template <typename Body>
  void WithDamagedRegistry(Body body) {
    const QString config = dir_.filePath(QStringLiteral("Config.dat"));
    QByteArray good;
    {
      QFile original(config);
      QVERIFY(original.open(QIODevice::ReadOnly));
      good = original.readAll();
    }
    QVERIFY(!good.isEmpty());
    QVERIFY(writeFile(config, good.left(10)));
    GetCnvList().Loaded = false;
    body();
    QVERIFY(writeFile(config, good));
    GetCnvList().Load();
  }

 private:
  static bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
  }

  QTemporaryDir dir_;
};

// The sort dialog answers with `choice` (confirmed) while this lives; Cancel() makes it
// answer as a person who cancels.
class ScriptedSort {
 public:
  ScriptedSort() {
    DocumentWindow::ReplaceIndexDialog([this](RecordTable&, IndexInfo& info) {
      if (cancelled_) return false;
      info = choice;
      return true;
    });
  }
  ~ScriptedSort() { DocumentWindow::ReplaceIndexDialog({}); }
  ScriptedSort(const ScriptedSort&) = delete;
  ScriptedSort& operator=(const ScriptedSort&) = delete;

  void Cancel() { cancelled_ = true; }

  IndexInfo choice;

 private:
  bool cancelled_ = false;
};

// Opens `path` through the main window into a window of type W: the status bar shows its
// kind and the summary of the active page, following the page at once; save and add stay
// disabled. Opening the missing file `missing` leaves no window behind.
template <class W>
void CheckStatusBarFollowsThePage(const QString& path, const QString& kindText,
                                  const QString& succSummary, const QString& failSummary,
                                  const QString& missing) {
  DocumentRegistry::Clear();
  RegisterDocumentWindows();
  MainWindow main;
  main.show();
  main.OpenDocument(path, kKindUndecided);
  auto* form = qobject_cast<W*>(main.ActiveChild());
  QVERIFY(form != nullptr);
  QCOMPARE(main.StatusText(0), kindText);
  QCOMPARE(main.StatusText(2), succSummary);
  QVERIFY(!main.actSave->isEnabled());
  QVERIFY(!main.actAdd->isEnabled());
  form->PageControl1->setCurrentIndex(1);
  QCOMPARE(main.StatusText(2), failSummary);
  form->PageControl1->setCurrentIndex(0);
  QCOMPARE(main.StatusText(2), succSummary);

  main.OpenDocument(missing, kKindUndecided);
  QCOMPARE(main.Children().size(), 1);
  main.closeAll();
  DocumentRegistry::Clear();
}

// Writes a return file of `kind` with both tables, the agreement number and the header lines.
inline bool WriteReturnFile(const QString& path, FileKind kind, RecordTable& succ,
                            RecordTable& fail, const QByteArray& number,
                            const QList<QByteArray>& header) {
  StandardFormat op;
  op.FileName = path;
  op.FileKind = kind;
  op.PrimaryTable = &succ;
  op.SecondaryTable = &fail;
  op.AgreementNo = number;
  for (const QByteArray& line : header) op.HeaderValues().AddLine(line);
  op.Write();
  return op.Status == kStatusOk;
}

// A column's texts in the table's current order.
inline QStringList ColumnTexts(const RecordTable& table, const char* field) {
  QStringList values;
  const int index = table.FieldIndex(field);
  for (int row = 0; row < table.RecordCount(); ++row)
    values.append(FromGbk(table.TextAt(row, index)));
  return values;
}

inline QStringList ItemTexts(const QComboBox* box) {
  QStringList texts;
  for (int i = 0; i < box->count(); ++i) texts.append(box->itemText(i));
  return texts;
}

}  // namespace ordal::testing
