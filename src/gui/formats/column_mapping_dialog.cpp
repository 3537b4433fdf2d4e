/*
 * Lets the user assign the columns of an import file to record fields, by fixed order, by heading
 * titles or by a saved profile, with a live preview. Choose is the entry point and skips the
 * dialog when the file already fits the fixed order. The selection in cbProfile sets the mode:
 * profileChosen passes a mapping to apply, which fills the field combos and calls refresh for the
 * preview and the message. Columns and rows count from 1, and column 0 means none. The updating_
 * flag marks changes made by the code itself, so that their signals do not start the same work
 * again.
 */
#include "formats/column_mapping_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

#include "porting/heading_synonyms.h"
#include "porting/mapped_columns.h"
#include "widgets/dialog_choices.h"
#include "widgets/prompter.h"

namespace ordal {

namespace {

constexpr int kPreviewRecords = 5;

}  // namespace

// Builds the controls, selects the starting way, connects the signals and only then fills the
// columns, since apply needs all the controls to exist.
ColumnMappingDialog::ColumnMappingDialog(MappingProposal proposal, ImportProfileStore store,
                                         int startRow, int startCol, QWidget* parent)
    : DialogBase(parent),
      proposal_(std::move(proposal)),
      store_(std::move(store)),
      startRow_(startRow),
      startCol_(startCol) {
  setWindowTitle(QStringLiteral("导入"));
  SetHeading(QStringLiteral("指定各字段对应的栏目"));
  // The widest row decides how many columns the combos offer; a short title row must not hide
  // columns further right.
  for (const QStringList& row : proposal_.rows) columns_ = std::max(columns_, int(row.size()));

  auto* layout = new QVBoxLayout(ContentArea());
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("导入方案:")));
  cbProfile = new QComboBox;
  cbProfile->setObjectName(QStringLiteral("cbProfile"));
  top->addWidget(cbProfile, 1);
  top->addWidget(new QLabel(QStringLiteral("标题行:")));
  spinHeading = new QSpinBox;
  spinHeading->setObjectName(QStringLiteral("spinHeading"));
  // The outer max keeps the range valid for a file without rows: 0 rows would give an upper limit
  // of 0, below the minimum of 1.
  spinHeading->setRange(
      1, std::max(1, std::min(HeadingRow::kSearchedRows, int(proposal_.rows.size()))));
  spinHeading->setValue(proposal_.heading ? proposal_.heading->row : 1);
  top->addWidget(spinHeading);
  layout->addLayout(top);

  gridFields = new QTableWidget;
  gridFields->setObjectName(QStringLiteral("gridFields"));
  gridFields->setColumnCount(2);
  gridFields->setHorizontalHeaderLabels({QStringLiteral("字段"), QStringLiteral("文件中的栏目")});
  gridFields->horizontalHeader()->setStretchLastSection(true);
  gridFields->verticalHeader()->hide();
  for (size_t k = 0; k < proposal_.map.size(); ++k) {
    // Skipped entries make positions in fields_ differ from positions in the map, so f.entry keeps
    // the map index. If entry 1 of 0, 1, 2 is skipped, fields_ holds entries 0 and 2, which in
    // fixed order from column 1 stand in columns 1 and 3.
    if (proposal_.map[k].FieldIndex < 0) continue;
    Field f;
    f.entry = int(k);
    f.key = HeadingSynonyms::FieldKey(proposal_.map[k].DisplayName);
    f.required = MappedColumns::IsRequired(proposal_.kind, proposal_.map, k);
    f.combo = new QComboBox;
    // The item data, not the item's position, carries the column number; 0 stands for no column.
    f.combo->addItem(QStringLiteral("（无）"), 0);
    fields_.push_back(f);
  }
  gridFields->setRowCount(int(fields_.size()));
  for (size_t i = 0; i < fields_.size(); ++i) {
    auto* item = new QTableWidgetItem(fields_[i].required ? fields_[i].key + QStringLiteral(" *")
                                                          : fields_[i].key);
    // Without the editable and selectable flags the field name cannot be changed, yet it is not
    // greyed.
    item->setFlags(Qt::ItemIsEnabled);
    gridFields->setItem(int(i), 0, item);
    gridFields->setCellWidget(int(i), 1, fields_[i].combo);
    connect(fields_[i].combo, &QComboBox::currentIndexChanged, this, [this] {
      if (!updating_) refresh();
    });
  }
  layout->addWidget(gridFields, 1);

  layout->addWidget(new QLabel(QStringLiteral("导入预览（前%1行）:").arg(kPreviewRecords)));
  gridPreview = new QTableWidget;
  gridPreview->setObjectName(QStringLiteral("gridPreview"));
  gridPreview->setEditTriggers(QAbstractItemView::NoEditTriggers);
  layout->addWidget(gridPreview, 1);

  lblMessage = new QLabel;
  lblMessage->setObjectName(QStringLiteral("lblMessage"));
  lblMessage->setWordWrap(true);
  lblMessage->setStyleSheet(QStringLiteral("color: red"));
  layout->addWidget(lblMessage);

  auto* save = new QHBoxLayout;
  save->addWidget(new QLabel(QStringLiteral("方案名称:")));
  EditProfileName = new QLineEdit;
  EditProfileName->setObjectName(QStringLiteral("EditProfileName"));
  save->addWidget(EditProfileName, 1);
  btnSaveProfile = new QPushButton(QStringLiteral("保存方案"));
  btnDeleteProfile = new QPushButton(QStringLiteral("删除方案"));
  save->addWidget(btnSaveProfile);
  save->addWidget(btnDeleteProfile);
  layout->addLayout(save);
  resize(640, 560);

  fillProfiles(proposal_.profile ? proposal_.profile->name : QString());
  // A profile already found for this file takes precedence over the way remembered from the last
  // import.
  if (!proposal_.profile) offerLastWay();
  connect(cbProfile, &QComboBox::currentIndexChanged, this, [this] {
    if (!updating_) profileChosen();
  });
  connect(spinHeading, &QSpinBox::valueChanged, this, [this] {
    if (!updating_) headingChanged();
  });
  connect(btnSaveProfile, &QPushButton::clicked, this, [this] { SaveProfile(); });
  connect(btnDeleteProfile, &QPushButton::clicked, this, [this] { deleteProfile(); });
  // The selections above were made before the signals were connected, so the first fill of combos
  // and preview has to be started by hand.
  profileChosen();
}

// Rebuilds the list without running profileChosen; a caller that wants the new selection applied
// must call that itself. An unknown or empty name selects by title when a heading was found, and
// the fixed order otherwise.
void ColumnMappingDialog::fillProfiles(const QString& select) {
  updating_ = true;
  cbProfile->clear();
  cbProfile->addItem(FixedOrderText());
  cbProfile->addItem(ByTitleText());
  // Profiles start at index 2 and carry their name as item data. The two built-in items have no
  // data, so a profile with the same text as one of them is still told apart by findData.
  for (const QString& name : store_.Names(proposal_.kind)) cbProfile->addItem(name, name);
  int index = proposal_.heading ? 1 : 0;
  if (!select.isEmpty()) {
    const int found = cbProfile->findData(select);
    if (found >= 0) index = found;
  }
  cbProfile->setCurrentIndex(index);
  updating_ = false;
}

namespace {
// The last way is remembered separately for each kind and for workbooks and text files: kind 0
// uses "0 Excel" or "0 Text".
DialogChoices wayChoices(const MappingProposal& proposal) {
  return DialogChoices(
      QStringLiteral("ColumnMappingDialog"),
      QString::number(proposal.kind) +
          (proposal.workbook ? QStringLiteral(" Excel") : QStringLiteral(" Text")));
}
// Keeps a profile named "fixed" or "title" apart from the two built-in ways.
constexpr char kProfileWay[] = "profile:";
}  // namespace

// Reads back what done stored: "profile:A" has its first 8 characters cut off and looks up "A". A
// profile that has since been deleted gives -1, and "title" is ignored when this file has no
// heading; in both cases the selection made by fillProfiles stays.
void ColumnMappingDialog::offerLastWay() {
  const QString way = wayChoices(proposal_).Value(QStringLiteral("Way")).toString();
  int index = -1;
  if (way == QLatin1String("fixed"))
    index = 0;
  else if (way == QLatin1String("title") && proposal_.heading)
    index = 1;
  else if (way.startsWith(QLatin1String(kProfileWay)))
    index = cbProfile->findData(way.mid(int(qstrlen(kProfileWay))));
  if (index >= 0) {
    updating_ = true;
    cbProfile->setCurrentIndex(index);
    updating_ = false;
  }
}

// QDialog ends both accepting and rejecting here, so the result is tested: a cancelled dialog does
// not change the remembered way.
void ColumnMappingDialog::done(int result) {
  if (result == QDialog::Accepted) {
    const int index = cbProfile->currentIndex();
    const QString way = index == 0 ? QStringLiteral("fixed")
                        : index == 1
                            ? QStringLiteral("title")
                            : QLatin1String(kProfileWay) + cbProfile->currentData().toString();
    wayChoices(proposal_).SetValue(QStringLiteral("Way"), way);
  }
  DialogBase::done(result);
}

bool ColumnMappingDialog::fixedOrder() const { return cbProfile->currentIndex() == 0; }

std::optional<HeadingRow> ColumnMappingDialog::heading() const {
  return proposal_.HeadingAt(spinHeading->value());
}

void ColumnMappingDialog::profileChosen() {
  const int index = cbProfile->currentIndex();
  // Only saved profiles, from index 2 on, can be deleted. In the fixed order the heading row and
  // the combos have no effect and are disabled.
  btnDeleteProfile->setEnabled(index >= 2);
  spinHeading->setEnabled(index != 0);
  for (Field& f : fields_) f.combo->setEnabled(index != 0);
  if (index >= 2) {
    QString error;
    const std::optional<ImportProfile> profile =
        store_.Load(proposal_.kind, cbProfile->currentData().toString(), &error);
    if (!profile) {
      lblMessage->setText(error);
      return;
    }
    EditProfileName->setText(profile->name);
    // Without the flag, setting the row would run headingChanged and match by title before the
    // profile is applied. A stored row of 0 means the heading is to be found anew, so the row
    // detected in this file is used.
    updating_ = true;
    if (profile->mapping.headingRow > 0) {
      spinHeading->setValue(profile->mapping.headingRow);
    } else if (proposal_.heading) {
      spinHeading->setValue(proposal_.heading->row);
    }
    updating_ = false;
    apply(profile->mapping);
    return;
  }
  // Serves both built-in ways; in the fixed order apply ignores the mapping passed in.
  apply(ColumnMapping::ByTitle());
}

// Column choices made by hand or taken from a profile are replaced by a fresh match by title,
// since they referred to the titles of the previous row.
void ColumnMappingDialog::headingChanged() {
  if (cbProfile->currentIndex() == 0) return;
  apply(ColumnMapping::ByTitle());
}

// In the fixed order the column follows from the position in the map: with startCol_ 2, entry 3
// reads column 5. Otherwise the combo's data decides, and 0 means none.
int ColumnMappingDialog::columnOf(const Field& f) const {
  if (fixedOrder()) return startCol_ + f.entry;
  return f.combo->currentData().toInt();
}

// Works out a column for each field, then rebuilds the combos with those columns selected. The
// combos are filled under updating_, so refresh runs once at the end and not for each field.
void ColumnMappingDialog::apply(const ColumnMapping& mapping) {
  updating_ = true;
  // In the fixed order the titles come from the row just above the data, row 1 when the data
  // starts in row 2, and serve only to label the columns.
  const std::optional<HeadingRow> h = fixedOrder() ? proposal_.HeadingAt(startRow_ - 1) : heading();
  const HeadingRow shown = h ? *h : HeadingRow{};
  QString notes;
  // Indexed by map entry, as mapped.columnOf is, and not by position in fields_.
  std::vector<int> columns(proposal_.map.size(), 0);
  if (fixedOrder()) {
    for (const Field& f : fields_) columns[size_t(f.entry)] = startCol_ + f.entry;
  } else if (h) {
    const MappedColumns mapped = MappedColumns::Resolve(mapping, proposal_.kind, proposal_.map, *h);
    columns = mapped.columnOf;
    QStringList parts;
    if (!mapped.unknownSources.isEmpty())
      parts << QStringLiteral("文件的标题行中没有方案指定的栏目：%1")
                   .arg(mapped.unknownSources.join(u'、'));
    if (!mapped.ambiguous.isEmpty())
      parts << QStringLiteral("多个栏目可能对应同一字段：%1，请选择")
                   .arg(mapped.ambiguous.join(u'、'));
    notes = parts.join(QStringLiteral("；"));
  }
  // A mapped column may lie beyond the widest row: with 5 columns in the file and 7 fields in
  // fixed order from column 1, 7 must be offered or the last two would fall back to none.
  const int count =
      std::max(columns_, columns.empty() ? 0 : *std::max_element(columns.begin(), columns.end()));
  for (Field& f : fields_) {
    f.combo->clear();
    f.combo->addItem(QStringLiteral("（无）"), 0);
    for (int c = 1; c <= count; ++c) f.combo->addItem(shown.ColumnName(c), c);
    // A column without an item gives -1, which max turns into index 0, the entry for none.
    f.combo->setCurrentIndex(std::max(0, f.combo->findData(columns[size_t(f.entry)])));
  }
  updating_ = false;
  refresh();
  // refresh has just rewritten lblMessage, so the notes are put in front of its text now; set
  // earlier, they would be lost.
  if (!notes.isEmpty()) lblMessage->setText(notes + QStringLiteral("。") + lblMessage->text());
}

void ColumnMappingDialog::refresh() {
  // By title, the data starts right below the heading: heading row 3 gives first data row 4.
  const int firstData = fixedOrder() ? startRow_ : spinHeading->value() + 1;
  gridPreview->clear();
  gridPreview->setColumnCount(int(fields_.size()));
  QStringList titles;
  for (const Field& f : fields_) titles << f.key;
  gridPreview->setHorizontalHeaderLabels(titles);
  int shown = 0;
  for (int r = firstData; r <= int(proposal_.rows.size()) && shown < kPreviewRecords; ++r) {
    const QStringList& cells = proposal_.rows[size_t(r) - 1];
    bool any = false;
    for (const QString& c : cells) any = any || !c.trimmed().isEmpty();
    // Blank rows do not count towards the preview limit. The row header shows r, the row's number
    // in the file, so gaps stay visible.
    if (!any) continue;
    gridPreview->setRowCount(shown + 1);
    gridPreview->setVerticalHeaderItem(shown, new QTableWidgetItem(QString::number(r)));
    for (size_t i = 0; i < fields_.size(); ++i) {
      const int c = columnOf(fields_[i]);
      // Column 0 and columns past the end of a short row both give an empty cell.
      gridPreview->setItem(
          shown, int(i),
          new QTableWidgetItem(c >= 1 && c <= cells.size() ? cells[c - 1] : QString()));
    }
    ++shown;
  }
  // clear() keeps the table's dimensions, and the loop sets the row count only when it finds a
  // row; without this, empty rows of an earlier preview would remain.
  if (shown == 0) gridPreview->setRowCount(0);

  QStringList missing;
  // In the fixed order each field has a column by position, so none can be missing.
  if (!fixedOrder())
    for (const Field& f : fields_)
      if (f.required && columnOf(f) == 0) missing << f.key;
  lblMessage->setText(
      missing.isEmpty() ? QString()
                        : QStringLiteral("必填的字段没有对应的栏目：%1").arg(missing.join(u'、')));
}

QString ColumnMappingDialog::PreviewText(int row, const QString& field) const {
  for (size_t i = 0; i < fields_.size(); ++i) {
    if (fields_[i].key != HeadingSynonyms::FieldKey(field)) continue;
    const QTableWidgetItem* item = gridPreview->item(row, int(i));
    return item ? item->text() : QString();
  }
  return {};
}

// Changing the selection emits the combo's signal, which refreshes the preview. A column that is
// not offered selects none.
void ColumnMappingDialog::ChooseColumn(const QString& field, int column) {
  for (Field& f : fields_)
    if (f.key == HeadingSynonyms::FieldKey(field))
      f.combo->setCurrentIndex(std::max(0, f.combo->findData(column)));
}

// Gives the text by which a mapping names the field's column: its title when unique, otherwise the
// column letters, and an empty string for no column. If columns 3 and 5 share a title, choosing 5
// yields letters, because the title alone could not tell the two apart.
QString ColumnMappingDialog::SourceOf(const QString& field) const {
  const std::optional<HeadingRow> h = heading();
  for (const Field& f : fields_) {
    if (f.key != HeadingSynonyms::FieldKey(field)) continue;
    const int c = columnOf(f);
    if (c == 0) return QString();
    // A title names the column only when no other column bears it.
    const QString title = h && c <= h->titles.size() ? h->titles[c - 1].trimmed() : QString();
    // Titles are compared in normalised form, and the column's own title is among them, so a
    // unique title counts exactly 1.
    int same = 0;
    if (h)
      for (const QString& t : h->titles)
        if (HeadingSynonyms::Normalised(t) == HeadingSynonyms::Normalised(title)) ++same;
    return title.isEmpty() || same != 1 ? HeadingRow::ColumnLetters(c) : title;
  }
  return {};
}

ColumnMapping ColumnMappingDialog::Mapping() const {
  if (fixedOrder()) return ColumnMapping();
  ColumnMapping m = ColumnMapping::ByTitle();
  m.headingRow = spinHeading->value();
  // Each field is recorded, including those without a column, so what the user left empty is
  // stated and not left to title matching.
  for (const Field& f : fields_) m.Choose(f.key, SourceOf(f.key));
  return m;
}

bool ColumnMappingDialog::SaveProfile() {
  if (fixedOrder()) {
    CurrentPrompter().MsgBox(QStringLiteral("按固定列顺序导入无须保存方案."), MsgKind::Information,
                             MsgButtons::Ok);
    return false;
  }
  const QString name = EditProfileName->text().trimmed();
  if (const std::optional<QString> refusal = ImportProfileStore::NameRefusal(name)) {
    CurrentPrompter().MsgBox(*refusal, MsgKind::Error, MsgButtons::Ok);
    EditProfileName->setFocus();
    return false;
  }
  // The question is asked only for a name already stored for this kind; anything but Yes ends
  // without saving.
  if (store_.Names(proposal_.kind).contains(name) &&
      CurrentPrompter().MsgBox(QStringLiteral("导入方案\"%1\"已存在，要替换吗？").arg(name),
                               MsgKind::Question, MsgButtons::YesNo) != MsgResult::Yes)
    return false;
  ImportProfile profile;
  profile.name = name;
  profile.kind = proposal_.kind;
  // Mapping carries the row shown in spinHeading. If the heading was detected in row 2 and 2 is
  // still shown, 0 is stored below; if the user changed it to 3, 3 is stored.
  profile.mapping = Mapping();
  // Next month's file may have another number of title rows: found again unless chosen.
  if (proposal_.heading && proposal_.heading->row == spinHeading->value())
    profile.mapping.headingRow = 0;
  QString error;
  if (!store_.Save(profile, &error)) {
    CurrentPrompter().MsgBox(error, MsgKind::Error, MsgButtons::Ok);
    return false;
  }
  const int heading = spinHeading->value();
  // Selects the saved profile without loading it, so the columns on screen stay as they are.
  // profileChosen does not run, which is why the delete button is enabled by hand below.
  fillProfiles(name);
  updating_ = true;
  spinHeading->setValue(heading);
  updating_ = false;
  btnDeleteProfile->setEnabled(true);
  return true;
}

void ColumnMappingDialog::deleteProfile() {
  if (cbProfile->currentIndex() < 2) return;
  const QString name = cbProfile->currentData().toString();
  if (CurrentPrompter().MsgBox(QStringLiteral("要删除导入方案\"%1\"吗？").arg(name),
                               MsgKind::Question, MsgButtons::YesNo) != MsgResult::Yes)
    return;
  QString error;
  if (!store_.Remove(proposal_.kind, name, &error)) {
    CurrentPrompter().MsgBox(error, MsgKind::Error, MsgButtons::Ok);
    return;
  }
  // With no name to select, the list falls back to a built-in way; its signal is suppressed, so
  // profileChosen is called to apply it.
  fillProfiles(QString());
  profileChosen();
}

// Checks the heading row first, since the column titles depend on it, then the required fields,
// then double use of a column. The first failure is reported and gives false; the fixed order
// needs none of these checks.
bool ColumnMappingDialog::CheckOk() {
  if (fixedOrder()) return true;
  if (!heading()) {
    CurrentPrompter().MsgBox(
        QStringLiteral("第%1行没有内容，不能作为标题行.").arg(spinHeading->value()), MsgKind::Error,
        MsgButtons::Ok);
    spinHeading->setFocus();
    return false;
  }
  QStringList missing;
  for (const Field& f : fields_)
    if (f.required && columnOf(f) == 0) missing << f.key;
  if (!missing.isEmpty()) {
    CurrentPrompter().MsgBox(
        QStringLiteral("必填的字段没有对应的栏目：%1，请选择对应的栏目.").arg(missing.join(u'、')),
        MsgKind::Error, MsgButtons::Ok);
    return false;
  }
  // One column for two fields would put one value into both.
  for (size_t i = 0; i < fields_.size(); ++i)
    for (size_t j = i + 1; j < fields_.size(); ++j)
      if (columnOf(fields_[i]) != 0 && columnOf(fields_[i]) == columnOf(fields_[j])) {
        // Fields without a column are exempt from this test, so several optional ones may stay at
        // none.
        CurrentPrompter().MsgBox(QStringLiteral("字段\"%1\"和\"%2\"选择了同一栏目，请重新选择.")
                                     .arg(fields_[i].key, fields_[j].key),
                                 MsgKind::Error, MsgButtons::Ok);
        return false;
      }
  return true;
}

// False means only that the user cancelled, and `mapping` is then left unchanged. A default
// ColumnMapping with true stands for the fixed order, the same value Mapping returns for it.
bool ColumnMappingDialog::Choose(const QString& fileName, char separator, int kind,
                                 const RecordTable& table, int startRow, int startCol,
                                 ColumnMapping& mapping, QWidget* parent) {
  const ImportProfileStore store;
  MappingProposal proposal;
  try {
    proposal = MappingProposal::For(fileName, separator, kind, table, store);
  } catch (const std::exception&) {
    // The read reports what is wrong with the file, as it always did.
    mapping = ColumnMapping();
    return true;
  }
  // A file that already fits needs no question, so the dialog does not appear.
  if (proposal.FitsFixedOrder(startRow, startCol)) {
    mapping = ColumnMapping();
    return true;
  }
  ColumnMappingDialog dialog(std::move(proposal), store, startRow, startCol, parent);
  if (dialog.exec() != QDialog::Accepted) return false;
  mapping = dialog.Mapping();
  return true;
}

}  // namespace ordal
