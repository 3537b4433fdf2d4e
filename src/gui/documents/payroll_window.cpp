/*
 * Edits an outgoing payroll or withholding batch: header boxes above a grid of records, filled by
 * hand, from a file or by an import. The boxes are the working copy of the header; HeaderInput
 * gathers them for checking and saving, and DoSave puts them into the document just before
 * writing. Edits in the boxes mark the document modified unless IsLoading is set, which DoOpen and
 * the agreement refreshes do while they fill boxes. The kind must be set before InitKindTexts,
 * because the title, the agreement list and the SMS hint depend on it.
 */
#include "documents/payroll_window.h"

#include "documents/batch_check_command.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QValidator>

#include <limits>
#include <memory>

#include "datafiles/port_format.h"
#include "datafiles/standard_format.h"
#include "dialogs/payroll_record_dialog.h"
#include "dialogs/payroll_save_dialog.h"
#include "documents/header_rows.h"
#include "documents/port_commands.h"
#include "documents/staged_import_command.h"
#include "porting/dbf_format.h"
#include "records/file_kind.h"
#include "records/header_values.h"
#include "records/layouts.h"
#include "records/pick_list.h"
#include "records/save_file_name.h"
#include "registry/agreement_registry.h"
#include "reports/payroll_report.h"
#include "text/gbk.h"
#include "text/ordal_error.h"
#include "widgets/masked_text.h"
#include "widgets/prompter.h"
#include "widgets/record_grid.h"

namespace ordal {

namespace {

// One running number per kind for the whole run: the first new payroll window is number 1.
int& runningCounter(int kind) {
  // Kind 1 counts in slot 1 and other values in slot 0. The caller gets a reference, so
  // InitKindTexts can take a number and DoOpen can give it back.
  static int counters[2] = {0, 0};
  return counters[kind == 1 ? 1 : 0];
}

// Only two-byte characters get into the SMS box, and no more than fit its 20 bytes; a typed
// key that is dropped changes nothing, so it does not mark the document either.
class SmsValidator : public QValidator {
 public:
  using QValidator::QValidator;
  // The filter runs without a length limit, so text that is too long is refused whole instead of
  // being cut. Ten kept characters make 20 bytes and pass; an eleventh makes 22 and the edit is
  // rejected.
  State validate(QString& input, int& pos) const override {
    const QString kept = FilterSmsText(input, std::numeric_limits<int>::max());
    if (kept.size() * 2 > kSmsMaxBytes) return Invalid;
    if (kept != input) {
      // The cursor moves back by the characters dropped to its left. In "a汉字" with the cursor at
      // 2, the part before it filters to "汉", so the cursor goes to 1. This must come before input
      // is overwritten.
      pos = int(FilterSmsText(input.left(pos), std::numeric_limits<int>::max()).size());
      input = kept;
    }
    return Acceptable;
  }
};

// Raises a flag for the length of a block and puts back its earlier value instead of clearing it.
// Scopes can therefore nest: InitKindTexts ends its own inside DoOpen, and IsLoading stays set for
// the boxes DoOpen fills afterwards.
class LoadingScope {
 public:
  explicit LoadingScope(bool& flag) : flag_(flag), before_(flag) { flag_ = true; }
  ~LoadingScope() { flag_ = before_; }
  LoadingScope(const LoadingScope&) = delete;
  LoadingScope& operator=(const LoadingScope&) = delete;

 private:
  bool& flag_;
  bool before_;
};

void showError(const QString& text) {
  CurrentPrompter().MsgBox(text, MsgKind::Error, MsgButtons::Ok);
}

// Selects the item the pick-list rule chooses for the value, adding the one it appends.
void selectBy(QComboBox* box, void (*rule)(QStringList&, int&, const QString&),
              const QString& value) {
  // The rule works on a copy of the items and may add one at the end; only that last item is
  // carried over to the box. An index of -1 leaves nothing selected.
  QStringList items;
  for (int i = 0; i < box->count(); ++i) items.append(box->itemText(i));
  int selected = -1;
  rule(items, selected, value);
  if (items.size() > box->count()) box->addItem(items.last());
  box->setCurrentIndex(selected);
}

// Selects the item equal to the text, adding it when the box lacks it.
void selectOrAdd(QComboBox* box, const QString& text) {
  selectBy(box, SelectOrAddItem, text);
  // An editable box holds its text apart from the selected index, so the text is set outright as
  // well.
  if (box->isEditable()) box->setEditText(text);
}

void selectCode(QComboBox* box, const QString& code) { selectBy(box, SelectCodeItem, code); }

}  // namespace

PayrollWindow::PayrollWindow(QWidget* parent)
    : DataWindow(kPayrollData, QStringLiteral("xEacNam"), parent) {
  buildForm();
}

void PayrollWindow::buildForm() {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  QFont bold = font();
  bold.setBold(true);

  QHBoxLayout* row1 = AddColouredRow(this, QColor(206, 236, 206), outer);
  cbCnvNbr = new QComboBox(row1->parentWidget());
  cbCnvNbr->setObjectName(QStringLiteral("cbCnvNbr"));
  cbCnvNbr->setEditable(true);
  // Otherwise Enter would add the typed text to the list, and an unregistered number would then be
  // found there like a registered one.
  cbCnvNbr->setInsertPolicy(QComboBox::NoInsert);
  cbCnvNbr->setFont(bold);
  cbCnvNbr->setMinimumWidth(170);
  AddLabelled(row1, QStringLiteral("协议号:"), cbCnvNbr);
  row1->addSpacing(12);
  EditCnvNam = new QLineEdit(row1->parentWidget());
  EditCnvNam->setObjectName(QStringLiteral("EditCnvNam"));
  EditCnvNam->setFont(bold);
  AddLabelled(row1, QStringLiteral("协议说明:"), EditCnvNam, 1);

  QHBoxLayout* row2 = AddColouredRow(this, QColor(210, 226, 246), outer);
  cbCcyNbr = new QComboBox(row2->parentWidget());
  cbCcyNbr->setObjectName(QStringLiteral("cbCcyNbr"));
  cbCcyNbr->addItems(CurrencyItems());
  // Adding items to an empty box selects the first; this undoes it, so a currency has to be chosen
  // deliberately.
  cbCcyNbr->setCurrentIndex(-1);
  cbCcyNbr->setMinimumWidth(150);
  AddLabelled(row2, QStringLiteral("货币:"), cbCcyNbr);
  row2->addSpacing(12);
  EditYear = new QLineEdit(row2->parentWidget());
  EditYear->setObjectName(QStringLiteral("EditYear"));
  // yyyy/mm shown; the month's second digit may be left out, and the check then refuses it.
  EditYear->setInputMask(QStringLiteral("0000/90;_"));
  EditYear->setFixedWidth(EditYear->fontMetrics().horizontalAdvance(QStringLiteral("0000/00")) +
                          24);
  lblYear = AddLabelled(row2, QStringLiteral("代发年月:"), EditYear);
  row2->addSpacing(12);
  EditPayRmk = new QLineEdit(row2->parentWidget());
  EditPayRmk->setObjectName(QStringLiteral("EditPayRmk"));
  AddLabelled(row2, QStringLiteral("批次描述:"), EditPayRmk, 1);

  auto* row3 = new QWidget(this);
  auto* row3Layout = new QHBoxLayout(row3);
  row3Layout->setContentsMargins(8, 6, 8, 2);
  row3Layout->setSpacing(6);
  EditSpecial = new QLineEdit(row3);
  EditSpecial->setObjectName(QStringLiteral("EditSpecial"));
  EditSpecial->setFixedWidth(
      EditSpecial->fontMetrics().horizontalAdvance(QStringLiteral("汉字汉字汉字汉字汉字")) + 24);
  // The edit box owns the validator as its parent. The pointer is kept because DoOpen takes the
  // validator off and puts the same one back.
  smsValidator_ = new SmsValidator(EditSpecial);
  EditSpecial->setValidator(smsValidator_);
  AddLabelled(row3Layout, QStringLiteral("短信内容:"), EditSpecial);
  row3Layout->addSpacing(12);
  lblHint = new QLabel(row3);
  lblHint->setObjectName(QStringLiteral("lblHint"));
  lblHint->setFont(bold);
  row3Layout->addWidget(lblHint, 1);

  auto* row4 = new QWidget(this);
  auto* row4Layout = new QHBoxLayout(row4);
  row4Layout->setContentsMargins(8, 2, 8, 6);
  lblPreview = new QLabel(row4);
  lblPreview->setObjectName(QStringLiteral("lblPreview"));
  row4Layout->addWidget(lblPreview, 1);

  MakeGrid();
  grid_->SetCellColor(AccountCellsInRed());
  grid_->SetUpColumns();
  ConnectGrid(grid_);

  // The two coloured rows entered the layout when they were made, so these follow below them in
  // order. The grid alone has a stretch and takes the spare height.
  outer->addWidget(row3);
  outer->addWidget(row4);
  outer->addWidget(grid_, 1);

  setTabOrder(cbCnvNbr, EditCnvNam);
  setTabOrder(EditCnvNam, cbCcyNbr);
  setTabOrder(cbCcyNbr, EditYear);
  setTabOrder(EditYear, EditPayRmk);
  setTabOrder(EditPayRmk, EditSpecial);
  setTabOrder(EditSpecial, grid_);

  // The signals are connected after the boxes have their starting contents, so filling the
  // currency list does not mark a new window modified.
  connect(cbCnvNbr, &QComboBox::editTextChanged, this, [this](const QString& text) {
    markModified();
    // A registered number typed in full brings its description, as picking it does.
    if (IsLoading) return;
    // The whole text must match, case included. A partly typed or unregistered number leaves the
    // description as it is.
    const int index = cbCnvNbr->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (index >= 0) cbCnvNbrSelect(index);
  });
  connect(cbCnvNbr, &QComboBox::activated, this, &PayrollWindow::cbCnvNbrSelect);
  connect(EditCnvNam, &QLineEdit::textChanged, this, [this] { markModified(); });
  connect(cbCcyNbr, &QComboBox::currentIndexChanged, this, [this] { markModified(); });
  connect(EditYear, &QLineEdit::textChanged, this, [this] { markModified(); });
  connect(EditPayRmk, &QLineEdit::textChanged, this, [this] { markModified(); });
  connect(EditSpecial, &QLineEdit::textChanged, this, [this](const QString& text) {
    // A dropped key still reports the unchanged text.
    if (text == lastSms_) return;
    // This is remembered during loading too, so the first dropped key after opening a file is
    // compared with the file's text.
    lastSms_ = text;
    markModified();
    refreshPreview();
  });
}

void PayrollWindow::InitKindTexts() {
  const bool withholding = LaiPanKind() == 1;
  if (IsNewFile()) {
    // The number is drawn once and kept when this runs again. Its kind is stored beside it, so
    // DoOpen can return it to the counter it came from.
    if (runningNumber_ == 0) {
      runningKind_ = LaiPanKind();
      runningNumber_ = ++runningCounter(LaiPanKind());
    }
    SetTitle((withholding ? QStringLiteral("新建代扣数据 %1") : QStringLiteral("新建代发数据 %1"))
                 .arg(runningNumber_));
  } else {
    SetTitle((withholding ? QStringLiteral("代扣数据 ") : QStringLiteral("代发数据 ")) +
             FileName());
  }
  lblYear->setText(withholding ? QStringLiteral("代扣年月:") : QStringLiteral("代发年月:"));
  {
    // Refilling the list disturbs the typed number, so it is set aside and put back. The flag
    // keeps these changes from marking the document or fetching a description.
    LoadingScope loading(IsLoading);
    const QString typed = cbCnvNbr->currentText();
    fillAgreements();
    cbCnvNbr->setEditText(typed);
  }
  lblHint->setText(SmsHint(LaiPanKind()));
  refreshPreview();
  cbCnvNbr->setFocus();
}

bool PayrollWindow::fillAgreements() {
  // The list is emptied before the registry is asked, so after an error the box has no items, and
  // the callers still put the typed text back.
  cbCnvNbr->clear();
  try {
    cbCnvNbr->addItems(
        FillNumberBox(GetCnvList(), LaiPanKind() == 1 ? kAgreementWithholding : kAgreementPayroll));
  } catch (const OrdalError& e) {
    showError(e.message());
    return false;
  }
  return true;
}

void PayrollWindow::markModified() {
  if (IsLoading) return;
  // Each edit is noted, even in a document already modified; only the first one changes the
  // modified state and announces it.
  NoteOtherChange();
  if (IsModified()) return;
  SetModified(true);
  NotifyDocumentState();
}

void PayrollWindow::cbCnvNbrSelect(int index) {
  // With no index, or when the lookup fails, the description stays empty and clears the box
  // instead of leaving the previous agreement's text there.
  QString description;
  if (index >= 0) {
    try {
      description = FromGbk(GetCnvList().DescriptionOf(ToGbk(cbCnvNbr->itemText(index))));
    } catch (const OrdalError& e) {
      showError(e.message());
    }
  }
  EditCnvNam->setText(description);
  // The description box reports a change only when its text differs. Picking another agreement
  // with the same description is still an edit, and it is recorded here.
  if (!IsLoading) NoteOtherChange();
  if (!IsLoading && !IsModified()) {
    SetModified(true);
    NotifyDocumentState();
  }
}

void PayrollWindow::refreshPreview() {
  lblPreview->setText(SmsPreview(LaiPanKind(), EditSpecial->text()));
}

QString PayrollWindow::GetKindText() {
  return LaiPanKind() == 1 ? QStringLiteral("代扣数据文件") : QStringLiteral("代发数据文件");
}

bool PayrollWindow::ShowRecordDialog(RecordCommand command) {
  // Any command other than Add and Modify opens the dialog in its check mode.
  const int mode = command == RecordCommand::Add      ? kLaiPanAdd
                   : command == RecordCommand::Modify ? kLaiPanModify
                                                      : kLaiPanCheck;
  return ShowLaiPanDialog(table_, mode, LaiPanKind()).Changed;
}

// A checked record that was changed counts like a modified one: its amount is in the total
// and the change is saved.
bool PayrollWindow::DoCheck() {
  if (!HasData()) return false;
  return EditRecords(RecordCommand::Check);
}

QString PayrollWindow::PeriodText() const {
  // The mask's slash is dropped: "2024/03" gives 202403, while a month typed as one digit,
  // "2024/3", gives the five digits 20243.
  QString digits;
  for (const QChar c : EditYear->text())
    if (c.isDigit()) digits.append(c);
  return digits;
}

PayrollHeaderInput PayrollWindow::HeaderInput() {
  // The header check, the save and the batch check all take their values from here, so they judge
  // the same contents.
  PayrollHeaderInput header;
  header.Kind = LaiPanKind();
  header.RecordCount = table_.RecordCount();
  header.AgreementNo = cbCnvNbr->currentText();
  header.Description = EditCnvNam->text();
  header.CurrencyItem = cbCcyNbr->currentText();
  header.Period = PeriodText();
  header.BatchDescription = EditPayRmk->text();
  header.Sms = EditSpecial->text();
  return header;
}

QWidget* PayrollWindow::controlOf(LaiPanControl control) {
  switch (control) {
    case LaiPanControl::CnvNbr:
      return cbCnvNbr;
    case LaiPanControl::CnvNam:
      return EditCnvNam;
    case LaiPanControl::CcyNbr:
      return cbCcyNbr;
    case LaiPanControl::Year:
      return EditYear;
    default:
      return nullptr;
  }
}

bool PayrollWindow::ValidateHeader() {
  // The qualifier is needed: inside the class the plain name finds this member, which takes no
  // argument.
  const std::optional<CheckFailure> failure = ordal::ValidateHeader(HeaderInput());
  if (!failure) return true;
  showError(failure->Message);
  // A failure tied to no box in this window leaves the focus where it was.
  if (QWidget* control = controlOf(failure->Control)) control->setFocus();
  return false;
}

bool PayrollWindow::DoSave() {
  if (!ValidateHeader()) return false;
  const PayrollHeaderInput header = HeaderInput();
  const bool isSorted = table_.CurrentIndex().has_value();
  QByteArray key;
  QByteArray agreementNo;
  HeaderValues values;
  // Conversion to GBK and the key lookup can throw. They come before the document is touched, so
  // an error here ends the save with its header and agreement unchanged.
  try {
    agreementNo = ToGbk(header.AgreementNo);
    key = GetCnvList().KeyOf(agreementNo);
    values = PayrollHeaderLines(header);
  } catch (const OrdalError& e) {
    showError(e.message());
    return false;
  }
  // A document only sorted since its save is written again only in its sorted order.
  const bool onlySorted = !SaveNeedsWriting(IsNewFile(), IsModified(), key, FileKey(),
                                            StandardFormat::ProgramFileVersion(), LoadedVersion());
  // With no edits and no sorted order there is nothing to write; this still counts as a successful
  // save.
  if (onlySorted && !isSorted) {
    TellUnchanged();
    return true;
  }

  // The dialog receives the key and whether the table is sorted, and its answers come back in the
  // same structure. When it is skipped, for an unsorted table with an empty key, SaveSorted stays
  // false and the expected totals keep their initial values.
  PayrollSaveInfo info{key, isSorted, false, {}, {}};
  if (isSorted || !key.isEmpty()) {
    if (!ShowLaiPanSaveDialog(info)) return false;
    // The sorted order was the only reason to write, so declining it leaves nothing to do.
    if (onlySorted && !info.SaveSorted) {
      TellUnchanged();
      return true;
    }
    // The sort is dropped before the batch check, so the check sees the records in the order that
    // goes into the file.
    if (isSorted && !info.SaveSorted) {
      SortInfo.FirstField.clear();
      ApplySort(&table_);
    }
  }
  // The whole batch, in the order it will be written, before anything is asked or written.
  BatchCheckOptions options = CheckOptions();
  options.totals.expectedCount = info.ExpectedCount;
  options.totals.expectedAmount = info.ExpectedAmount;
  // An unchanged file that is only written anew (a new key, the current version) is not the
  // clerk's batch to judge: refusing it would leave it unsaveable.
  if ((IsNewFile() || IsModified()) &&
      !BatchCheckCommand(this).BeforeSave(table_, options, passedWarnings_, GoToRecordOf(table_)))
    return false;

  QString fileName = FileName();
  // Only a new document asks for a name, and only after the batch has passed; cancelling returns
  // before the document's header is replaced.
  if (IsNewFile()) {
    const QString filter = LaiPanKind() == 1 ? QStringLiteral("代扣数据文件(*.agk)|*.agk")
                                             : QStringLiteral("代发数据文件(*.agf)|*.agf");
    const std::optional<QString> chosen = CurrentPrompter().AskSaveFile(filter, QString());
    if (!chosen || chosen->isEmpty()) return false;
    fileName = ApplySaveExtension(filter, 1, *chosen);
  }

  // A failed save leaves the document as it was: its header and agreement too.
  const HeaderValues earlierHeader = Doc().Header();
  const QByteArray earlierNo = Doc().AgreementNo(), earlierKey = Doc().AgreementKey();
  // Read before the save, because the title below depends on what the document was, not on what
  // saving makes of it.
  const bool wasNew = IsNewFile();
  // SaveDocument is given just a file name, so the header and agreement have to be in the document
  // before it runs.
  Doc().SetHeader(values);
  Doc().SetAgreement(agreementNo, key);
  if (!SaveDocument(fileName)) {
    Doc().SetHeader(earlierHeader);
    Doc().SetAgreement(earlierNo, earlierKey);
    return false;
  }
  ChangesSaved();
  if (wasNew)
    SetTitle((LaiPanKind() == 1 ? QStringLiteral("代扣数据 ") : QStringLiteral("代发数据 ")) +
             FileName());
  NotifyDocumentState();
  BatchCheckCommand::AfterSave(table_, LaiPanKind(), agreementNo, PeriodText(), FileName());
  return true;
}

BatchCheckOptions PayrollWindow::CheckOptions() {
  BatchCheckOptions options;
  options.kind = LaiPanKind();
  options.header = HeaderInput();
  options.agreement = TrimText(ToGbk(options.header->AgreementNo));
  // A new document has no file of its own to name, so ownFile stays unset.
  if (!IsNewFile()) options.ownFile = FileName();
  return options;
}

void PayrollWindow::DoCheckBatch() {
  BatchCheckCommand(this).Show(table_, CheckOptions(), GoToRecordOf(table_));
}

void PayrollWindow::DoCompareBatch() { CompareWithEarlierBatch(table_, this); }

bool PayrollWindow::DoOpen(const QString& fileName) {
  // Held until the return, so filling the boxes neither marks the document nor replaces the file's
  // own description with the registry's.
  LoadingScope loading(IsLoading);
  // A window made for opening a file never shows its running number: the number goes back
  // unless a later window has taken one since.
  if (runningNumber_ != 0 && runningCounter(runningKind_) == runningNumber_)
    --runningCounter(runningKind_);
  // Zero means that no number is held. A window that held 3 while the counter stood at 3 has set
  // it back to 2, so the next new window becomes 3; had the counter reached 4, number 3 would stay
  // used.
  runningNumber_ = 0;
  const FileKind kind = FileKindOfPath(fileName);
  if (kind != kPayrollData && kind != kWithholdingData) return false;
  // The kind goes first, since InitKindTexts picks the agreement list and texts by it; other file
  // kinds were turned away before it changed.
  SetLaiPanKind(kind);
  if (!OpenDocument(fileName)) return false;
  // This refills the agreement list, so it must precede the selection below, which may add a
  // number the list lacks; the other way round, that item would be cleared.
  InitKindTexts();

  const HeaderValues& values = Doc().Header();
  selectOrAdd(cbCnvNbr, FromGbk(values.Value("CnvNbr")));
  EditCnvNam->setText(FromGbk(values.Value("CnvNam")));
  selectCode(cbCcyNbr, FromGbk(values.Value("CcyNbr")));
  // The parts are joined without a separator and the mask supplies it: 2024 and 03 become 202403,
  // shown as 2024/03.
  EditYear->setText(FromGbk(values.Value("Year") + values.Value("Month")));
  EditPayRmk->setText(FromGbk(values.Value("PayRmk")));
  // The file's text as it stands, even one the box would not take from the keyboard.
  EditSpecial->setValidator(nullptr);
  EditSpecial->setText(FromGbk(values.Value("Special")));
  EditSpecial->setValidator(smsValidator_);
  refreshPreview();
  table_.First();
  // The notes of changes and the modified state are reset last, once the boxes and the cursor are
  // in place.
  ForgetChanges();
  SetModified(false);
  return true;
}

void PayrollWindow::TakeImportedHeader(const HeaderValues& values) {
  // Only values the import brought are taken; for the others the box keeps its contents. No
  // loading flag is raised here, so the boxes react as they do to typing.
  if (values.Has("CnvNbr")) selectOrAdd(cbCnvNbr, FromGbk(values.Value("CnvNbr")));
  if (values.Has("CcyNbr")) selectCode(cbCcyNbr, FromGbk(values.Value("CcyNbr")));
  if (values.Has("Year") || values.Has("Month"))
    EditYear->setText(FromGbk(values.Value("Year") + values.Value("Month")));
}

bool PayrollWindow::OpenOldDBF() {
  // The imported document is treated as payroll whatever the window's kind was, and this is
  // settled before the import runs.
  SetLaiPanKind(kPayrollData);
  const PortFormat& format = DbfFormat::Port();
  QString fileName;
  if (!RunImport(*this, format, *format.FirstCommand(PortDirection::Import), &fileName))
    return false;
  // Opened, not edited: the new document is not marked modified.
  ForgetChanges();
  SetModified(false);
  NotifyDocumentState();
  SetTitle(QStringLiteral("DBF格式代发代扣文件 ") + fileName);
  // The agreement has to be chosen before the first save: the list is offered as in any
  // new payroll window.
  RefreshAgreements();
  // The hint and preview are set one by one because InitKindTexts would replace the title just
  // given and draw a running number.
  lblHint->setText(SmsHint(LaiPanKind()));
  refreshPreview();
  table_.First();
  return true;
}

void PayrollWindow::DoPrint() {
  PrintLaiPanReport(this, GetKindText(), cbCnvNbr->currentText(), EditCnvNam->text(), table_,
                    EditPayRmk->text(), ShownMaskedText(EditYear), cbCcyNbr->currentText());
}

void PayrollWindow::RefreshAgreements() {
  LoadingScope loading(IsLoading);
  const QString typed = cbCnvNbr->currentText();
  fillAgreements();
  cbCnvNbr->setEditText(typed);
  // With no number entered there is no key to compare, and the refilled list is all that was
  // needed.
  if (typed.isEmpty()) return;
  const int index = cbCnvNbr->findText(typed);
  if (index < 0) {
    // The number is no longer in the list, so its key is dropped and the document counts as
    // changed, though the typed number stays in the box.
    Doc().SetAgreementKey(QByteArray());
    NoteOtherChange();
    // Set directly, because markModified returns at once while IsLoading is raised.
    SetModified(true);
    NotifyDocumentState();
    return;
  }
  cbCnvNbr->setCurrentIndex(index);
  QByteArray key;
  try {
    key = GetCnvList().KeyOf(ToGbk(typed));
  } catch (const OrdalError& e) {
    showError(e.message());
    // When the key cannot be read, the document keeps the one it had.
    return;
  }
  // The number can stay the same while its key differs. The document then takes the new key and
  // needs saving; an equal key leaves its state alone.
  if (key != FileKey()) {
    Doc().SetAgreementKey(key);
    NoteOtherChange();
    SetModified(true);
    NotifyDocumentState();
  }
}

PayrollWindow* NewLaiPanWindow(int kind) {
  // The window is made without a parent, so it belongs to the caller.
  auto* window = new PayrollWindow;
  window->SetLaiPanKind(kind);
  window->InitKindTexts();
  return window;
}

}  // namespace ordal
