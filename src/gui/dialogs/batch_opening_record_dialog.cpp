/*
 * Edits one record of a batch table in a form, either adding records one after another or changing
 * the current one. Text boxes and code boxes write into the record while it is in Insert or Edit
 * state, the amount when its box is left, and the dates only on OK. loading_ keeps the filling of
 * the form from being written back, and filtering_ keeps a corrected text from being handled
 * twice. OK runs CheckOk, which checks the entries and puts the cleaned ones back, and then store,
 * which posts the record. The constructor must bind, fill and connect the controls before it loads
 * a record, because the rules between the boxes run on their signals.
 */
#include "dialogs/batch_opening_record_dialog.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

#include "config/clock.h"
#include "records/code_tables.h"
#include "records/id_card.h"
#include "records/pick_list.h"
#include "records/record_table.h"
#include "records/value_checks.h"
#include "text/conversion_error.h"
#include "text/gbk.h"
#include "text/ordal_error.h"
#include "widgets/prompter.h"

namespace ordal {

namespace {

constexpr int kBoxWidth = 240;

QString codeOfBox(const QComboBox* box) { return CodeOfItem(box->currentText()); }

void message(const QString& text, MsgKind kind) {
  CurrentPrompter().MsgBox(text, kind, MsgButtons::Ok);
}

// The drop-down list wide enough for its longest item, the box itself keeping its width.
void fitPopup(QComboBox* box) {
  const int wanted = box->view()->sizeHintForColumn(0) + 32;
  box->view()->setMinimumWidth(qMax(wanted, box->width()));
}

// Signals are blocked so that refilling a box neither writes to the record nor starts a rule; a
// caller that wants the field to follow must set it itself. The index is put to -1 because a combo
// box that is not editable selects its first item when it is filled from empty, which would look
// like a choice the person made.
void setItems(QComboBox* box, const QStringList& items) {
  const QSignalBlocker blocker(box);
  box->clear();
  box->addItems(items);
  box->setCurrentIndex(-1);
  // The width is measured on the items present, so it has to be taken again after each refill.
  fitPopup(box);
}

// The item whose code equals `code`, letters compared without regard to case; none when no
// item carries it.
void selectCode(QComboBox* box, const QString& code) {
  int found = -1;
  // An empty code selects nothing. Otherwise the loop ends at the first match, so of two items
  // with the same code the upper one is taken.
  if (!code.isEmpty()) {
    for (int i = 0; i < box->count() && found < 0; ++i)
      if (CodeOfItem(box->itemText(i)).compare(code, Qt::CaseInsensitive) == 0) found = i;
  }
  box->setCurrentIndex(found);
}

// The width is fixed and the size policy does not follow the contents, so a long item cannot
// stretch the form; fitPopup widens the open list instead.
QComboBox* newCodeBox(QWidget* parent, const char* name) {
  auto* box = new QComboBox(parent);
  box->setObjectName(QLatin1String(name));
  box->setFixedWidth(kBoxWidth);
  box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  box->setMinimumContentsLength(10);
  box->setMaxVisibleItems(20);
  return box;
}

QLineEdit* newEdit(QWidget* parent, const char* name) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QLatin1String(name));
  edit->setFixedWidth(kBoxWidth);
  return edit;
}

DateMaskEdit* newDateEdit(QWidget* parent, const char* name) {
  auto* edit = new DateMaskEdit(parent);
  edit->setObjectName(QLatin1String(name));
  return edit;
}

QLabel* newStar(QWidget* parent) {
  auto* star = new QLabel(QStringLiteral("*"), parent);
  QPalette p = star->palette();
  p.setColor(QPalette::WindowText, Qt::red);
  star->setPalette(p);
  return star;
}

// One row of a form grid: the label, and the control with the star of a required entry
// beside it.
void addRow(QGridLayout* grid, const QString& label, QWidget* control, bool required) {
  // Rows are always appended, so the order of the addRow calls is the order on the form. The grid
  // must already belong to a widget, as newFormGrid sees to, because the label and the star take
  // that widget as parent.
  const int row = grid->rowCount();
  // An empty label makes a continuation row: the occupation stands under its category this way.
  if (!label.isEmpty()) {
    auto* l = new QLabel(label, grid->parentWidget());
    l->setBuddy(control);
    grid->addWidget(l, row, 0, Qt::AlignRight | Qt::AlignVCenter);
  }
  auto* cell = new QHBoxLayout;
  cell->setSpacing(4);
  cell->addWidget(control);
  if (required) cell->addWidget(newStar(grid->parentWidget()));
  cell->addStretch(1);
  grid->addLayout(cell, row, 1);
}

QGridLayout* newFormGrid(QWidget* parent) {
  auto* grid = new QGridLayout(parent);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(6);
  return grid;
}

bool isNoDateField(const QString& text) { return text.isEmpty() || text == u"0"; }

}  // namespace

// --- BatchOpeningRecordDialog ---

BatchOpeningRecordDialog::BatchOpeningRecordDialog(RecordTable& table, BatchDialogMode mode,
                                                   QWidget* parent)
    : DialogBase(parent), table_(table), mode_(mode) {
  setObjectName(QStringLiteral("DlgBatchLaiPan"));
  btnCancel->setText(QStringLiteral("关闭"));
  buildControls();

  // Bind the boxes to the record's fields.
  bindText(editxCltNam, "XCLTNAM", std::nullopt);
  // bindText also limits the box to the size of its field. A field the table lacks throws from
  // here, before a record is started, and ShowBatchLaiPanDialog reports it.
  bindText(editxCtfIdc, "XCTFIDC", std::nullopt);
  bindText(editxCltEml, "XCLTEML", std::nullopt);
  bindText(editxCltMbl, "XCLTMBL", std::nullopt);
  bindText(editxFtcIdn, "XFTCIDN", CharFilter::LatinAddress);
  bindText(editxLstNam, "XLSTNAM", CharFilter::LatinLetters);
  bindText(editxFstNam, "XFSTNAM", CharFilter::LatinLetters);
  bindText(editxAdrCty, "XADRCTY", CharFilter::LatinLetters);
  bindText(editxAdrDtl, "XADRDTL", CharFilter::LatinAddress);
  bindCode(cbxCnrCod, "XCNRCOD");
  bindCode(cbxCtfTyp, "XCTFTYP");
  bindCode(cbxCltGnd, "XCLTGND");
  bindCode(cbxVctCod, "XVCTCOD");
  bindCode(cbxOtcFlg, "XOTCFLG");
  bindCode(cbxFtcCnr, "XFTCCNR");
  bindCode(cbxBthCnr, "XBTHCNR");
  bindCode(cbxAdrCnr, "XADRCNR");
  bindCode(cbxNidRsn, "XNIDRSN");
  // The province box has two forms. As a pick list it stores the code of its item here; as a free
  // text box it is stored through the textChanged binding of its line edit, which
  // makeProvincePickList connects.
  connect(cbxAdrPvc, &QComboBox::currentIndexChanged, this, [this] {
    if (!loading_ && !cbxAdrPvc->isEditable()) setField("XADRPVC", codeOfBox(cbxAdrPvc));
  });
  // The amount has no bindText, so its length is limited here. It reaches the record through
  // LeaveAmount and store, not with each key.
  editxTrxAmt->setMaxLength(24);

  // Fill the code boxes.
  setItems(cbxCnrCod, FillCodeBox("SYCNRCOD"));
  setItems(cbxCtfTyp, FillCodeBox("CICOPTYP"));
  setItems(cbVctCat, FillCodeBox("CIVCTCOD"));
  setItems(cbxFtcCnr, FillCodeBox("SYFTCCOD"));
  setItems(cbxBthCnr, FillCodeBox("SYCNRCOD"));
  setItems(cbxOtcFlg, FillCodeBox("OTCFLAG"));
  setItems(cbxAdrCnr, FillCodeBox("SYCNRCOD"));
  setItems(cbxNidRsn, FillCodeBox("M3CRSNID"));
  // The order matters: prepareModify and LeaveCertificateNumber select by position, 0 for M and 1
  // for F.
  setItems(cbxCltGnd, {QStringLiteral("M : 男"), QStringLiteral("F : 女")});
  makeProvincePickList(false);

  // The rules while editing.
  connect(cbVctCat, &QComboBox::currentIndexChanged, this, [this] { categoryChanged(); });
  // Qt calls slots in the order they were connected. bindCode came first, so the chosen code is
  // already in the record when a rule changes the entries that depend on it.
  connect(cbxOtcFlg, &QComboBox::currentIndexChanged, this, [this] { flagChanged(); });
  connect(cbxFtcCnr, &QComboBox::currentIndexChanged, this, [this] { taxCountryChanged(); });
  connect(cbxAdrCnr, &QComboBox::currentIndexChanged, this, [this] { addressCountryChanged(); });
  // These boxes are handled when the focus leaves them, not while typing, since a half-typed
  // number would be refused at every key; eventFilter does the work.
  for (QWidget* w : {static_cast<QWidget*>(editxCtfIdc), static_cast<QWidget*>(editxTrxAmt),
                     static_cast<QWidget*>(editxFtcIdn)})
    w->installEventFilter(this);

  if (mode_ == BatchDialogMode::Add)
    prepareAdd();
  else
    prepareModify();
  // Needed even after loading: a country box that stays at -1 sends no signal, and the tax number
  // would remain enabled without a country.
  taxCountryChanged();
  editxCltNam->setFocus();
}

void BatchOpeningRecordDialog::buildControls() {
  QWidget* area = ContentArea();

  auto* mainPanel = new QWidget(area);
  QGridLayout* grid = newFormGrid(mainPanel);
  editxCltNam = newEdit(mainPanel, "editxCltNam");
  addRow(grid, QStringLiteral("客户姓名："), editxCltNam, true);
  cbxCnrCod = newCodeBox(mainPanel, "cbxCnrCod");
  addRow(grid, QStringLiteral("证件国别："), cbxCnrCod, true);
  cbxCtfTyp = newCodeBox(mainPanel, "cbxCtfTyp");
  addRow(grid, QStringLiteral("证件类别："), cbxCtfTyp, true);
  editxCtfIdc = newEdit(mainPanel, "editxCtfIdc");
  addRow(grid, QStringLiteral("证件号码："), editxCtfIdc, true);
  cbxCltGnd = newCodeBox(mainPanel, "cbxCltGnd");
  addRow(grid, QStringLiteral("客户性别："), cbxCltGnd, true);
  editxTrxAmt = newEdit(mainPanel, "editxTrxAmt");
  editxTrxAmt->setAlignment(Qt::AlignRight);
  addRow(grid, QStringLiteral("交易金额："), editxTrxAmt, false);
  editxCltEml = newEdit(mainPanel, "editxCltEml");
  addRow(grid, QStringLiteral("电子邮件地址："), editxCltEml, false);
  editxCltMbl = newEdit(mainPanel, "editxCltMbl");
  addRow(grid, QStringLiteral("手机号码："), editxCltMbl, true);
  cbVctCat = newCodeBox(mainPanel, "cbVctCat");
  addRow(grid, QStringLiteral("职业："), cbVctCat, false);
  cbxVctCod = newCodeBox(mainPanel, "cbxVctCod");
  addRow(grid, QString(), cbxVctCod, true);
  EditIsuDat = newDateEdit(mainPanel, "EditIsuDat");
  addRow(grid, QStringLiteral("证件签发日期："), EditIsuDat, false);
  EditValDat = newDateEdit(mainPanel, "EditValDat");
  addRow(grid, QStringLiteral("证件到期日期："), EditValDat, true);
  cbxOtcFlg = newCodeBox(mainPanel, "cbxOtcFlg");
  addRow(grid, QStringLiteral("是否为其他国家（地区）税收居民："), cbxOtcFlg, true);
  grid->setRowStretch(grid->rowCount(), 1);

  pnlTax = new QFrame(area);
  pnlTax->setObjectName(QStringLiteral("pnlTax"));
  pnlTax->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  auto* taxBox = new QVBoxLayout(pnlTax);
  taxBox->setContentsMargins(10, 8, 10, 8);
  auto* taxFields = new QWidget(pnlTax);
  QGridLayout* tax = newFormGrid(taxFields);
  cbxFtcCnr = newCodeBox(taxFields, "cbxFtcCnr");
  addRow(tax, QStringLiteral("税收居民国（地区）："), cbxFtcCnr, true);
  editxFtcIdn = newEdit(taxFields, "editxFtcIdn");
  addRow(tax, QStringLiteral("税收居民国（地区）纳税人识别号："), editxFtcIdn, true);
  EditBthDat = newDateEdit(taxFields, "EditBthDat");
  addRow(tax, QStringLiteral("出生日期："), EditBthDat, true);
  cbxBthCnr = newCodeBox(taxFields, "cbxBthCnr");
  addRow(tax, QStringLiteral("出生地："), cbxBthCnr, true);
  editxLstNam = newEdit(taxFields, "editxLstNam");
  addRow(tax, QStringLiteral("英文/拼音-姓："), editxLstNam, true);
  editxFstNam = newEdit(taxFields, "editxFstNam");
  addRow(tax, QStringLiteral("英文/拼音-名："), editxFstNam, true);
  cbxAdrCnr = newCodeBox(taxFields, "cbxAdrCnr");
  addRow(tax, QStringLiteral("地址-国家："), cbxAdrCnr, true);
  cbxAdrPvc = newCodeBox(taxFields, "cbxAdrPvc");
  addRow(tax, QStringLiteral("省："), cbxAdrPvc, false);
  editxAdrCty = newEdit(taxFields, "editxAdrCty");
  addRow(tax, QStringLiteral("市："), editxAdrCty, true);
  editxAdrDtl = newEdit(taxFields, "editxAdrDtl");
  addRow(tax, QStringLiteral("详细地址："), editxAdrDtl, true);
  cbxNidRsn = newCodeBox(taxFields, "cbxNidRsn");
  addRow(tax, QStringLiteral("未取得纳税人识别号的原因："), cbxNidRsn, true);
  taxBox->addWidget(taxFields);
  // Shown as it stands: no "&" of it is a mnemonic.
  auto* forbidden = new QLabel(pnlTax);
  forbidden->setObjectName(QStringLiteral("lblForbidden"));
  forbidden->setTextFormat(Qt::PlainText);
  forbidden->setText(QStringLiteral("录入时禁止使用以下字符及字符组合：&、<、- -、/*、&#"));
  QPalette fp = forbidden->palette();
  fp.setColor(QPalette::WindowText, Qt::red);
  forbidden->setPalette(fp);
  taxBox->addWidget(forbidden);
  taxBox->addStretch(1);

  auto* note = new QLabel(area);
  note->setObjectName(QStringLiteral("lblNote"));
  note->setTextFormat(Qt::PlainText);
  note->setWordWrap(true);
  note->setText(
      QStringLiteral("注：纳税居民是指根据相关法规及税收协定，在该国负有纳税义务的个人。         "
                     "主要包括该国国籍，或持有该国绿卡或在该国长期逗留的自然人。"));

  auto* panels = new QHBoxLayout;
  panels->setSpacing(14);
  panels->addWidget(mainPanel, 0, Qt::AlignTop);
  panels->addWidget(pnlTax, 0, Qt::AlignTop);
  panels->addStretch(1);
  auto* column = new QVBoxLayout(area);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  column->addLayout(panels);
  column->addWidget(note);
  // Both are kept because showTaxPanel computes the width of the note from the main panel.
  note_ = note;
  mainPanel_ = mainPanel;
  // The rows of both panels on one line.
  grid->setContentsMargins(0, taxBox->contentsMargins().top() + pnlTax->frameWidth(), 0, 0);

  // The tab order runs through the main panel, then the tax panel, then the buttons. It is set
  // pair by pair, so a new control must be entered here at its place.
  QWidget* order[] = {editxCltNam, cbxCnrCod,   cbxCtfTyp,   editxCtfIdc, cbxCltGnd,   editxTrxAmt,
                      editxCltEml, editxCltMbl, cbVctCat,    cbxVctCod,   EditIsuDat,  EditValDat,
                      cbxOtcFlg,   cbxFtcCnr,   editxFtcIdn, EditBthDat,  cbxBthCnr,   editxLstNam,
                      editxFstNam, cbxAdrCnr,   cbxAdrPvc,   editxAdrCty, editxAdrDtl, cbxNidRsn,
                      btnOk,       btnCancel};
  for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
}

// Turns a missing field into an exception. A table of another layout then stops the dialog instead
// of passing a negative index to the table.
int BatchOpeningRecordDialog::fieldIndex(const char* field) const {
  const int index = table_.FieldIndex(field);
  if (index < 0) throw OrdalError(QStringLiteral("字段 %1 不存在.").arg(QLatin1String(field)));
  return index;
}

QString BatchOpeningRecordDialog::fieldText(const char* field) const {
  return FromGbk(table_.AsText(fieldIndex(field)));
}

// Does nothing unless the record is in Insert or Edit state, so a signal that arrives after Post
// or Cancel cannot touch a stored record. Errors are shown here and not passed on, because this
// runs inside signal handlers and an exception must not travel through Qt.
void BatchOpeningRecordDialog::setField(const char* field, const QString& text) {
  if (table_.State() != TableState::Insert && table_.State() != TableState::Edit) return;
  try {
    table_.SetAsText(fieldIndex(field), ToGbk(text));
  } catch (const OrdalError& e) {
    message(e.message(), MsgKind::Error);
  }
}

// setMaxLength counts characters while the field counts GBK bytes, so it is only a first limit;
// textChanged applies the exact one.
void BatchOpeningRecordDialog::bindText(QLineEdit* edit, const char* field,
                                        std::optional<CharFilter> filter) {
  const int width = table_.Field(fieldIndex(field)).size;
  if (width > 0) edit->setMaxLength(width);
  connect(edit, &QLineEdit::textChanged, this,
          [this, edit, field, filter] { textChanged(edit, field, filter); });
}

void BatchOpeningRecordDialog::bindCode(QComboBox* box, const char* field) {
  // While loading, the selection comes from the record itself and is not written back.
  connect(box, &QComboBox::currentIndexChanged, this, [this, box, field] {
    if (!loading_) setField(field, codeOfBox(box));
  });
}

// Corrects a text in three steps, each working on the result of the one before: the character
// filter of the box, the characters GBK lacks, and the byte width. The caret is carried along, so
// that a correction in the middle of a text does not throw it to the end. The result is stored
// once, at the end.
void BatchOpeningRecordDialog::textChanged(QLineEdit* edit, const char* field,
                                           std::optional<CharFilter> filter) {
  // setText below sends textChanged again. Without this return the corrected text would run
  // through all the steps a second time and be stored twice.
  if (filtering_) return;
  QString text = edit->text();
  int caret = edit->cursorPosition();
  if (filter) {
    const FilteredText f = ApplyCharFilter(*filter, text, caret);
    text = f.text;
    caret = f.caret;
  }
  // What the files cannot hold is refused as it comes.
  const FilteredText encodable = DropWithoutGbkForm(text, caret);
  text = encodable.text;
  caret = encodable.caret;
  // A text box takes at most the byte width of its field.
  const int width = table_.Field(fieldIndex(field)).size;
  if (width > 0) {
    const GbkString bytes = ToGbk(text);
    // A Chinese character takes two bytes in GBK. In a field of 10 bytes the box accepts 10
    // characters, but 10 Chinese ones need 20 bytes and are cut to 10.
    if (bytes.size() > width) {
      text = FromGbk(CutToWidth(bytes, width));
      caret = qMin(caret, int(text.size()));
    }
  }
  const bool refused = text != edit->text();
  if (refused) {
    filtering_ = true;
    edit->setText(text);
    edit->setCursorPosition(caret);
    filtering_ = false;
  }
  if (!encodable.refused.isEmpty())
    message(RefusedCharactersMessage(encodable.refused), MsgKind::Warning);
  // A value loaded from the record that the box refuses is what the record then holds.
  if (!loading_ || refused) setField(field, text);
}

// --- preparation ---

void BatchOpeningRecordDialog::prepareAdd() {
  SetHeading(QStringLiteral("增加数据"));
  // The new record must be started before the form is cleared, because setField writes only in
  // Insert or Edit state.
  table_.Append();
  showEmptyRecord();
}

// Used for the first record and again after each stored one. The category box is not among those
// reset, so the next person starts with the category and the occupation list of the last one, but
// with no occupation selected.
void BatchOpeningRecordDialog::showEmptyRecord() {
  loading_ = true;
  for (QLineEdit* edit : {editxCltNam, editxCtfIdc, editxTrxAmt, editxCltEml, editxCltMbl,
                          editxFtcIdn, editxLstNam, editxFstNam, editxAdrCty, editxAdrDtl})
    edit->clear();
  for (QComboBox* box : {cbxCnrCod, cbxCtfTyp, cbxCltGnd, cbxVctCod, cbxOtcFlg, cbxFtcCnr,
                         cbxBthCnr, cbxAdrCnr, cbxNidRsn})
    box->setCurrentIndex(-1);
  makeProvincePickList(false);
  for (DateMaskEdit* date : {EditIsuDat, EditValDat, EditBthDat}) date->SetDigits(kNoDate);
  loading_ = false;
  // Called by hand, since a flag box already at -1 sends no signal. Without a flag the tax panel
  // is hidden, and LeaveTaxNumber enables the reason again because the number is empty.
  flagChanged();
  LeaveTaxNumber();
}

void BatchOpeningRecordDialog::prepareModify() {
  SetHeading(QStringLiteral("修改数据"));
  // Remembered before any change, because store reports only the difference: an amount changed
  // from 100 to 150 adds 50.
  amountBefore_ = table_.AsCurrency(fieldIndex("XTRXAMT"));
  // Edit comes before the loading, as textChanged writes a loaded value back when the box had to
  // correct it, and setField needs the Edit state for that.
  table_.Edit();

  loading_ = true;
  editxCltNam->setText(fieldText("XCLTNAM"));
  editxCtfIdc->setText(fieldText("XCTFIDC"));
  editxTrxAmt->setText(fieldText("XTRXAMT"));
  editxCltEml->setText(fieldText("XCLTEML"));
  editxCltMbl->setText(fieldText("XCLTMBL"));
  editxFtcIdn->setText(fieldText("XFTCIDN"));
  editxLstNam->setText(fieldText("XLSTNAM"));
  editxFstNam->setText(fieldText("XFSTNAM"));
  editxAdrCty->setText(fieldText("XADRCTY"));
  editxAdrDtl->setText(fieldText("XADRDTL"));

  // The record holds only the occupation, so its category has to be found first.
  selectOccupationOf(TrimText(fieldText("XVCTCOD")));

  selectCode(cbxCnrCod, TrimText(fieldText("XCNRCOD")));
  selectCode(cbxCtfTyp, TrimText(fieldText("XCTFTYP")));
  selectCode(cbxFtcCnr, TrimText(fieldText("XFTCCNR")));
  selectCode(cbxBthCnr, TrimText(fieldText("XBTHCNR")));
  selectCode(cbxOtcFlg, TrimText(fieldText("XOTCFLG")));
  selectCode(cbxAdrCnr, TrimText(fieldText("XADRCNR")));
  selectCode(cbxNidRsn, TrimText(fieldText("XNIDRSN")));
  // The item in the box is compared, not the field: selectCode ignores case, so a record with
  // "chn" still gets the list of provinces. The box is also set up here when no country was found,
  // as no signal does it then.
  if (codeOfBox(cbxAdrCnr) == u"CHN") {
    makeProvincePickList(true);
    // Must follow makeProvincePickList, which empties the box.
    selectCode(cbxAdrPvc, TrimText(fieldText("XADRPVC")));
  } else {
    makeProvincePickList(false);
    cbxAdrPvc->lineEdit()->setText(fieldText("XADRPVC"));
  }

  const QString gender = TrimText(fieldText("XCLTGND"));
  cbxCltGnd->setCurrentIndex(gender == u"M" ? 0 : gender == u"F" ? 1 : -1);

  // An empty date is no date, as 0 is.
  const std::pair<DateMaskEdit*, const char*> dates[] = {
      {EditIsuDat, "XISUDAT"}, {EditValDat, "XVALDAT"}, {EditBthDat, "XBTHDAT"}};
  for (const auto& [box, field] : dates) {
    const QString value = TrimText(fieldText(field));
    box->SetDigits(isNoDateField(value) ? QString(kNoDate) : value);
  }

  // Runs while loading_ is still set, so that emptying the reason box here writes nothing to the
  // record.
  LeaveTaxNumber();
  loading_ = false;
  // For an existing record the tax panel is shown whatever its flag says; from then on it follows
  // changes of the flag.
  showTaxPanel(true);
}

// Finds the category an occupation belongs to and selects both. A category matches when its
// sub-table has the code, or when the code is its own, which happens because categoryChanged
// offers a category without a sub-table as its only occupation. The first match wins; without one
// both boxes are left with nothing selected. It relies on loading_ being set, so that
// categoryChanged neither clears the field nor chooses an occupation.
void BatchOpeningRecordDialog::selectOccupationOf(const QString& code) {
  const std::optional<GbkString> gbkCode = TryToGbk(code);
  for (int i = 0; i < cbVctCat->count() && !code.isEmpty(); ++i) {
    const QString category = CodeOfItem(cbVctCat->itemText(i));
    const std::optional<GbkString> gbkCategory = TryToGbk(category);
    if (category != code &&
        !(gbkCategory && gbkCode && HasCode("CIVCTCOD_" + *gbkCategory, *gbkCode)))
      continue;
    cbVctCat->setCurrentIndex(i);  // lists the category's occupations
    QStringList items;
    for (int j = 0; j < cbxVctCod->count(); ++j) items << cbxVctCod->itemText(j);
    int selected = -1;
    // The items are copied because SelectCodeItem works on a string list. If the list has grown,
    // its last item is added to the box as well, so that the selected index exists there.
    SelectCodeItem(items, selected, code);
    const QSignalBlocker blocker(cbxVctCod);
    if (items.size() > cbxVctCod->count()) cbxVctCod->addItem(items.last());
    cbxVctCod->setCurrentIndex(selected);
    return;
  }
  cbVctCat->setCurrentIndex(-1);
  setItems(cbxVctCod, {});
}

// --- rules while editing ---

void BatchOpeningRecordDialog::categoryChanged() {
  setItems(cbxVctCod, {});
  // setItems blocks the signal that would have cleared the field, so the old category's occupation
  // is removed from the record here.
  if (!loading_) setField("XVCTCOD", QString());
  if (cbVctCat->currentIndex() < 0) return;
  // A code damaged in Param.ini has no GBK form, and so no sub-table either.
  const std::optional<GbkString> category = TryToGbk(codeOfBox(cbVctCat));
  QStringList items = category ? FillCodeBox("CIVCTCOD_" + *category) : QStringList();
  // A category without a sub-table stands for itself: its own item becomes the only occupation.
  if (items.isEmpty()) items << cbVctCat->currentText();
  setItems(cbxVctCod, items);
  // setItems left the index at -1, so this is a real change and sends the signal. While loading,
  // nothing is chosen here; selectOccupationOf selects the record's own occupation.
  if (!loading_) cbxVctCod->setCurrentIndex(0);  // stored at once through the binding
}

void BatchOpeningRecordDialog::flagChanged() { showTaxPanel(codeOfBox(cbxOtcFlg) == u"Y"); }

void BatchOpeningRecordDialog::showTaxPanel(bool show) {
  // Taken before the panel changes, since the centre of the old frame is where the new one goes.
  const QPoint centre = frameGeometry().center();
  pnlTax->setVisible(show);
  // The note stands below both panels, wrapped to their width.
  int width = mainPanel_->sizeHint().width();
  // The 14 is the spacing between the two panels set in buildControls and has to change with it.
  // Panels of 400 and 450 pixels give a note of 864.
  if (show) width += 14 + pnlTax->sizeHint().width();
  note_->setFixedWidth(width);
  // Before the first showing there is no place on the screen to keep.
  if (!isVisible()) return;
  // Grown or shrunk about its centre, and kept on the screen.
  adjustSize();
  QRect frame = frameGeometry();
  frame.moveCenter(centre);
  if (QScreen* s = screen()) {
    // The inner qMax keeps the upper limit from falling below the lower one when the dialog is
    // larger than the screen. With an area from 0 to 1023 and a frame of 1100, 1023 - 1100 is -77,
    // so the limit becomes 0 and the left edge stays in view.
    const QRect avail = s->availableGeometry();
    frame.moveLeft(
        qBound(avail.left(), frame.left(), qMax(avail.left(), avail.right() - frame.width())));
    frame.moveTop(
        qBound(avail.top(), frame.top(), qMax(avail.top(), avail.bottom() - frame.height())));
  }
  move(frame.topLeft());
}

// A tax number has meaning only with its country. Without one the box is disabled and emptied, and
// outside loading the textChanged binding empties the field too.
void BatchOpeningRecordDialog::taxCountryChanged() {
  const bool chosen = cbxFtcCnr->currentIndex() >= 0;
  editxFtcIdn->setEnabled(chosen);
  if (!chosen) editxFtcIdn->clear();
}

// A province of the former country cannot stand for the new one, so it is removed from the form
// and the record. While loading, the field is left alone, because prepareModify still has to read
// it.
void BatchOpeningRecordDialog::addressCountryChanged() {
  makeProvincePickList(codeOfBox(cbxAdrCnr) == u"CHN");
  if (!loading_) setField("XADRPVC", QString());
}

// Switches the province box between the list of Chinese provinces and free text in Latin letters.
// Both ways leave it empty, so a value must be set afterwards.
void BatchOpeningRecordDialog::makeProvincePickList(bool pickList) {
  if (pickList) {
    cbxAdrPvc->setEditable(false);
    setItems(cbxAdrPvc, FillCodeBox("PRVCHN"));
    return;
  }
  setItems(cbxAdrPvc, {});
  // QComboBox deletes its line edit when it stops being editable, and the length limit and the
  // connection go with it. Both are therefore made for each new line edit, and only then, as a
  // second connection would handle each key twice.
  if (!cbxAdrPvc->isEditable()) {
    cbxAdrPvc->setEditable(true);
    QLineEdit* edit = cbxAdrPvc->lineEdit();
    edit->setMaxLength(table_.Field(fieldIndex("XADRPVC")).size);
    connect(edit, &QLineEdit::textChanged, this,
            [this, edit] { textChanged(edit, "XADRPVC", CharFilter::LatinLetters); });
  }
  // This clearing is not a change by the person, so it must not reach the record through
  // textChanged; addressCountryChanged stores the empty province itself.
  const QSignalBlocker blocker(cbxAdrPvc->lineEdit());
  cbxAdrPvc->lineEdit()->clear();
}

// For a Chinese identity card the gender follows from the number, so it is set here and overrides
// what was chosen. Other certificates are left alone.
void BatchOpeningRecordDialog::LeaveCertificateNumber() {
  if (!IsChineseIdCard(codeOfBox(cbxCnrCod), codeOfBox(cbxCtfTyp))) return;
  const QString number = TrimText(editxCtfIdc->text());
  const std::optional<char> gender = GenderOfIdCard(number);
  {
    const QSignalBlocker blocker(cbxCltGnd);
    cbxCltGnd->setCurrentIndex(!gender ? -1 : *gender == 'M' ? 0 : 1);
  }
  // Stored directly and not through the binding, so that the field is written even if the index
  // stayed the same. A number that gives no gender empties it.
  setField("XCLTGND", codeOfBox(cbxCltGnd));
  if (!gender) {
    message(IdCardLengthMessage(), MsgKind::Error);
    return;
  }
  // The bank refuses a number that cannot be right; say so, but let the person decide.
  const IdCardProblem problem = CheckIdCard18(number, Today());
  if (problem != IdCardProblem::None) message(IdCardProblemText(problem), MsgKind::Information);
}

// Returns false when the text is not an amount. A readable one is written back in its normal form
// and stored as Currency; an empty box empties the field and counts as valid.
bool BatchOpeningRecordDialog::LeaveAmount() {
  const QString text = TrimText(editxTrxAmt->text());
  if (text.isEmpty()) {
    setField("XTRXAMT", QString());
    return true;
  }
  const AmountReading amount = ReadAmountText(text);
  if (!amount.ok) {
    message(NotAnAmountMessage(text), MsgKind::Error);
    // The focus is still moving to the next control at this point. The timer sets it back once
    // that is done, and editxTrxAmt as context drops the call if the box is gone by then.
    QTimer::singleShot(0, editxTrxAmt, [this] { editxTrxAmt->setFocus(); });
    return false;
  }
  const Currency rounded = amount.amount;
  editxTrxAmt->setText(QString::fromLatin1(rounded.ToText()));
  if (table_.State() == TableState::Insert || table_.State() == TableState::Edit)
    table_.SetAsCurrency(fieldIndex("XTRXAMT"), rounded);
  return true;
}

// The tax number and the reason for having none exclude each other. With a number the reason is
// emptied and disabled; once the number is gone it can be chosen again.
void BatchOpeningRecordDialog::LeaveTaxNumber() {
  const bool given = !TrimText(editxFtcIdn->text()).isEmpty();
  if (given) cbxNidRsn->setCurrentIndex(-1);
  cbxNidRsn->setEnabled(!given);
}

bool BatchOpeningRecordDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut) {
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    // Another window or a drop-down taking the focus is not leaving the box.
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
      if (watched == editxCtfIdc)
        LeaveCertificateNumber();
      else if (watched == editxTrxAmt)
        LeaveAmount();
      else if (watched == editxFtcIdn)
        LeaveTaxNumber();
    }
  }
  // The event is passed on in every case, so the boxes still do their own work on losing the
  // focus.
  return DialogBase::eventFilter(watched, event);
}

// --- checking and storing ---

BatchRecordEntries BatchOpeningRecordDialog::Entries() const {
  // Code boxes give the whole text of their item, not just the code, and dates give their digits.
  // The category is not taken along, since the record keeps only the occupation. currentText
  // serves the province in both of its forms.
  BatchRecordEntries e;
  e.name = editxCltNam->text();
  e.certificateCountry = cbxCnrCod->currentText();
  e.certificateType = cbxCtfTyp->currentText();
  e.certificateNumber = editxCtfIdc->text();
  e.gender = cbxCltGnd->currentText();
  e.amount = editxTrxAmt->text();
  e.email = editxCltEml->text();
  e.mobile = editxCltMbl->text();
  e.occupation = cbxVctCod->currentText();
  e.issueDate = EditIsuDat->Digits();
  e.expiryDate = EditValDat->Digits();
  e.taxResidentFlag = cbxOtcFlg->currentText();
  e.taxCountry = cbxFtcCnr->currentText();
  e.taxNumber = editxFtcIdn->text();
  e.birthDate = EditBthDat->Digits();
  e.birthPlace = cbxBthCnr->currentText();
  e.surname = editxLstNam->text();
  e.givenName = editxFstNam->text();
  e.addressCountry = cbxAdrCnr->currentText();
  e.province = cbxAdrPvc->currentText();
  e.city = editxAdrCty->text();
  e.address = editxAdrDtl->text();
  e.reason = cbxNidRsn->currentText();
  return e;
}

// Finds the control that gets the focus after a failed check. The switch has no default, so that a
// compiler that checks enumerations can point out an entry without a control; the name box is the
// fallback.
QWidget* BatchOpeningRecordDialog::ControlOf(BatchEntry entry) const {
  switch (entry) {
    case BatchEntry::Name:
      return editxCltNam;
    case BatchEntry::CertificateCountry:
      return cbxCnrCod;
    case BatchEntry::CertificateType:
      return cbxCtfTyp;
    case BatchEntry::CertificateNumber:
      return editxCtfIdc;
    case BatchEntry::Gender:
      return cbxCltGnd;
    case BatchEntry::Amount:
      return editxTrxAmt;
    case BatchEntry::Email:
      return editxCltEml;
    case BatchEntry::Mobile:
      return editxCltMbl;
    case BatchEntry::OccupationCategory:
      return cbVctCat;
    case BatchEntry::Occupation:
      return cbxVctCod;
    case BatchEntry::IssueDate:
      return EditIsuDat;
    case BatchEntry::ExpiryDate:
      return EditValDat;
    case BatchEntry::TaxResidentFlag:
      return cbxOtcFlg;
    case BatchEntry::TaxCountry:
      return cbxFtcCnr;
    case BatchEntry::TaxNumber:
      return editxFtcIdn;
    case BatchEntry::BirthDate:
      return EditBthDat;
    case BatchEntry::BirthPlace:
      return cbxBthCnr;
    case BatchEntry::Surname:
      return editxLstNam;
    case BatchEntry::GivenName:
      return editxFstNam;
    case BatchEntry::AddressCountry:
      return cbxAdrCnr;
    case BatchEntry::Province:
      return cbxAdrPvc;
    case BatchEntry::City:
      return editxAdrCty;
    case BatchEntry::Address:
      return editxAdrDtl;
    case BatchEntry::Reason:
      return cbxNidRsn;
  }
  return editxCltNam;
}

// Returning false keeps the dialog open. That is the answer to a failed check, and also to a
// record stored in Add mode, where store returns false on success.
bool BatchOpeningRecordDialog::CheckOk() {
  if (table_.State() != TableState::Insert && table_.State() != TableState::Edit) return false;
  BatchRecordEntries e = Entries();
  std::optional<BatchCheckFailure> failure;
  try {
    // The check may change e as well as judge it, so e is compared with the boxes afterwards.
    failure = CheckBatchEntries(e);
  } catch (const OrdalError& error) {
    message(error.message(), MsgKind::Error);
    return false;
  }
  // The clean-ups stay, whatever the checks found.
  if (editxCltNam->text() != e.name) editxCltNam->setText(e.name);
  if (editxCltEml->text() != e.email) editxCltEml->setText(e.email);
  if (editxTrxAmt->text() != e.amount) editxTrxAmt->setText(e.amount);
  if (failure) {
    message(failure->message, MsgKind::Information);
    ControlOf(failure->focus)->setFocus(Qt::OtherFocusReason);
    return false;
  }
  // store reads the form again and so gets the cleaned values just written into it.
  return store();
}

// Writes all entries into the record and posts it. On an error the message is shown and the dialog
// stays open with the form as it is, so that the person can correct it and press OK again.
bool BatchOpeningRecordDialog::store() {
  const int amountField = fieldIndex("XTRXAMT");
  try {
    const BatchRecordEntries e = Entries();
    const AmountReading reading = ReadAmountText(e.amount);
    if (!reading.ok) throw ConversionError(NotAnAmountMessage(TrimText(e.amount)));
    const Currency amount = reading.amount;
    table_.SetAsCurrency(amountField, amount);
    editxTrxAmt->setText(QString::fromLatin1(amount.ToText()));
    StoreBatchEntries(table_, e);
    table_.Post();
  } catch (const OrdalError& error) {
    message(error.message(), MsgKind::Error);
    return false;
  }
  // Set only after Post succeeded, because it tells the caller that the table has changed, even if
  // the dialog is closed with 关闭 later.
  changed_ = true;
  // Read back from the table and before the row moves, so that the sum follows what the record
  // really holds.
  const Currency stored = table_.AsCurrency(amountField);
  if (mode_ == BatchDialogMode::Add) {
    // Adds up over all records of one session: 100 and then 250 give 350. The record appended next
    // counts only once it is posted.
    amountDelta_ += stored;
    table_.Append();
    showEmptyRecord();
    editxCltNam->setFocus(Qt::OtherFocusReason);
    return false;  // open for the next person
  }
  // Only the difference counts, which is negative when the amount was lowered. Then the table
  // moves to the next record, if there is one, and the dialog closes.
  amountDelta_ += stored - amountBefore_;
  if (table_.CurrentRow() + 1 < table_.RecordCount()) table_.MoveTo(table_.CurrentRow() + 1);
  return true;
}

// Drops only the record being edited. In Add mode the records posted before stay, and so do
// changed_ and the sum.
bool BatchOpeningRecordDialog::CheckCancel() {
  if (table_.State() == TableState::Insert || table_.State() == TableState::Edit) table_.Cancel();
  return true;
}

bool ShowBatchLaiPanDialog(QWidget* parent, RecordTable& table, BatchDialogMode mode,
                           Currency& amountDelta) {
  // Reset first, so that the caller never keeps an old difference when nothing was stored or the
  // dialog could not be built.
  amountDelta = Currency();
  std::unique_ptr<BatchOpeningRecordDialog> dialog;
  try {
    dialog = std::make_unique<BatchOpeningRecordDialog>(table, mode, parent);
  } catch (const OrdalError& error) {
    // A table of another layout: nothing was started, nothing changes.
    if (table.State() == TableState::Insert || table.State() == TableState::Edit) table.Cancel();
    message(error.message(), MsgKind::Error);
    return false;
  }
  dialog->exec();
  if (dialog->Changed()) amountDelta = dialog->AmountDelta();
  // The result of exec says only how the dialog closed. In Add mode that is through 关闭 even after
  // many stored records, so Changed decides.
  return dialog->Changed();
}

}  // namespace ordal
