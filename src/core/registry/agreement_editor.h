#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <optional>

#include "registry/agreement_registry.h"
#include "registry/agreement_row.h"

namespace ordal {

// What the person typed into the edit panel of the agreement maintenance.
struct AgreementEntry {
  QString Number;
  QString Description;
  QString Key;
  QString KeyConfirm;
};

// The box a refusal concerns, for the focus.
enum class EntryField { Number, Description, Key };

struct EntryRefusal {
  QString Message;
  EntryField Field;
};

enum class RowMark { Unchanged, New, Replaced };

struct EditorRow {
  AgreementRow Row;
  RowMark Mark = RowMark::Unchanged;
  // The number the agreement has in the registry (for rows not new).
  GbkString RegistryNumber;
  std::weak_ptr<AgreementItem> Agreement;
};

// Box limits of the edit panel; the checks enforce them for every caller.
constexpr int kMaxDescriptionChars = 100;
constexpr int kMaxKeyBytes = 8;

// The agreement maintenance without its widgets: two lists (payroll, withholding) copied from
// the registry, changed by add, replace and delete, and applied to the registry on save.
// The dialog and ordal-cli both work through it, so both refuse the same entries with the same
// messages.
class AgreementEditor {
 public:
  explicit AgreementEditor(AgreementRegistry& registry);

  const QList<EditorRow>& Rows(int kind) const { return rows(kind); }
  // Row of that number in the list of that kind, compared exactly; -1 when none.
  int FindRow(int kind, const GbkString& number) const;
  bool IsChanged() const { return changed_; }

  // The three checks shared by add and replace, in their order.
  static std::optional<EntryRefusal> CheckEntry(const AgreementEntry& entry);

  // Refusals leave everything as it was.
  std::optional<EntryRefusal> Add(int kind, const AgreementEntry& entry);
  std::optional<EntryRefusal> Replace(int kind, int row, const AgreementEntry& entry);
  // The question before deleting is the caller's.
  void Delete(int kind, int row);

  enum class ApplyResult {
    Saved,
    // Another program saved Config.dat since the rows were read: nothing was applied, the
    // registry now holds the file's new content, and the rows are out of date.
    ChangedElsewhere,
  };
  // In one registry transaction: deletions, then the new and replaced rows of kind 1 and 2,
  // then Save. Throws what the transaction and Save throw; after a failed Save the registry
  // keeps the changes, and a later call saves them.
  ApplyResult ApplyChanges();

  static QString DeleteQuestion();
  static QString ChangedElsewhereMessage();

 private:
  struct Prepared {
    GbkString number, description, key;
  };
  std::optional<EntryRefusal> prepare(const AgreementEntry& entry, Prepared& out) const;
  void apply();
  bool numberTaken(const GbkString& number) const;
  QList<EditorRow>& rows(int kind);
  const QList<EditorRow>& rows(int kind) const;

  struct Deleted {
    GbkString registryNumber;
    std::weak_ptr<AgreementItem> agreement;
  };

  AgreementRegistry& registry_;
  QByteArray baseDigest_;  // of the Config.dat the rows were read from
  QList<EditorRow> payroll_, withholding_;
  QList<Deleted> deleted_;
  bool changed_ = false;
};

}  // namespace ordal
