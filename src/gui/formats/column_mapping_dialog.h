#pragma once

#include <QString>

#include <vector>

#include "datafiles/column_mapping.h"
#include "datafiles/file_format.h"
#include "porting/import_profile_store.h"
#include "porting/mapping_proposal.h"
#include "widgets/dialog_base.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace ordal {

class RecordTable;

// The mapping step of an import: which column of the file each of the program's fields takes.
// A table of the fields, each with a drop-down of the file's columns by letter and title; a
// preview of the first rows as they would be imported; the profiles of the document kind
// (the one whose titles the file holds proposed), saving the choice as one; and
// "按固定列顺序", the program's own layout. A required field without a column keeps the dialog
// open with a message.
class ColumnMappingDialog : public DialogBase {
  Q_OBJECT
 public:
  // startRow, startCol: where the fixed order reads from.
  ColumnMappingDialog(MappingProposal proposal, ImportProfileStore store, int startRow = 2,
                      int startCol = 1, QWidget* parent = nullptr);

  // Before the read of `fileName` into a document of `kind`: a file that imports as it always
  // did (no heading row, or the program's order) goes on without a question; any other is
  // shown the dialog. False when the clerk cancelled or the file cannot be read (said in a
  // message box); otherwise `mapping` holds the choice.
  static bool Choose(const QString& fileName, char separator, int kind, const RecordTable& table,
                     int startRow, int startCol, ColumnMapping& mapping, QWidget* parent = nullptr);

  // The choice as the reader takes it.
  ColumnMapping Mapping() const;
  // The source chosen for a field (its title in the program), as a profile writes it.
  QString SourceOf(const QString& field) const;
  // Chooses the file's column (from 1; 0 for none) for a field.
  void ChooseColumn(const QString& field, int column);
  // Keeps the current choice as a profile under the name in EditProfileName.
  bool SaveProfile();
  // The preview's text of row `row`, field `field` (program title).
  QString PreviewText(int row, const QString& field) const;

  // Index 0: 按固定列顺序; 1: 按标题对应; then the profiles.
  QComboBox* cbProfile = nullptr;
  QSpinBox* spinHeading = nullptr;
  QTableWidget* gridFields = nullptr;
  QTableWidget* gridPreview = nullptr;
  QLabel* lblMessage = nullptr;
  QLineEdit* EditProfileName = nullptr;
  QPushButton* btnSaveProfile = nullptr;
  QPushButton* btnDeleteProfile = nullptr;

  static QString FixedOrderText() { return QStringLiteral("按固定列顺序"); }
  static QString ByTitleText() { return QStringLiteral("按标题对应"); }

 protected:
  bool CheckOk() override;

 private:
  struct Field {
    int entry = 0;  // in the map
    QString key;    // the program's title without its star
    bool required = false;
    QComboBox* combo = nullptr;
  };

  bool fixedOrder() const;
  std::optional<HeadingRow> heading() const;
  void profileChosen();
  void headingChanged();
  void apply(const ColumnMapping& mapping);
  void refresh();
  void fillProfiles(const QString& select);
  void deleteProfile();
  int columnOf(const Field& f) const;

  MappingProposal proposal_;
  ImportProfileStore store_;
  std::vector<Field> fields_;
  int startRow_ = 2;
  int startCol_ = 1;
  int columns_ = 0;  // the most columns a row shows
  bool updating_ = false;
};

}  // namespace ordal
