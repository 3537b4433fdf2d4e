/*
 * Holds an editable copy of the registry's payroll and withholding agreements and writes it back
 * in one step. The constructor fills the two lists and notes the digest of the file they came
 * from. Add and Replace pass their input through prepare and change only the lists; Delete also
 * remembers which agreement has to go. ApplyChanges compares the digest again, and only if it is
 * the same does apply() carry the marks over to the registry. The registry is held by reference
 * and must outlive the editor.
 */
#include "registry/agreement_editor.h"

#include "registry/registry_transaction.h"
#include "text/ordal_error.h"

namespace ordal {

namespace {

bool hasControlChar(const QString& text) {
  for (QChar c : text)
    if (c.unicode() < 32) return true;
  return false;
}

// One star for each byte of the key, so the masked text has the key's GBK length.
GbkString stars(const GbkString& key) { return GbkString(key.size(), '*'); }

}  // namespace

AgreementEditor::AgreementEditor(AgreementRegistry& registry)
    : registry_(registry), baseDigest_(registry.DiskDigest()) {
  for (int i = 0; i < registry_.Count(); ++i) {
    const AgreementItem& item = registry_.Items(i);
    // Agreements of any other kind get no row and so cannot be edited here.
    if (item.Kind != kAgreementPayroll && item.Kind != kAgreementWithholding) continue;
    EditorRow row;
    row.Row = AgreementRowOf(item);
    row.RegistryNumber = row.Row.Number;
    // The handle finds the agreement again on saving, even if its position or number has changed
    // by then.
    row.Agreement = registry_.Handle(i);
    rows(item.Kind).append(row);
  }
}

// Any kind other than withholding, valid or not, selects the payroll list.
QList<EditorRow>& AgreementEditor::rows(int kind) {
  return kind == kAgreementWithholding ? withholding_ : payroll_;
}

const QList<EditorRow>& AgreementEditor::rows(int kind) const {
  return kind == kAgreementWithholding ? withholding_ : payroll_;
}

int AgreementEditor::FindRow(int kind, const GbkString& number) const {
  const QList<EditorRow>& list = rows(kind);
  for (int i = 0; i < list.size(); ++i)
    if (list[i].Row.Number == number) return i;
  return -1;
}

// A number must be unique across both lists, and letter case makes no difference here, whereas
// FindRow compares exactly.
bool AgreementEditor::numberTaken(const GbkString& number) const {
  for (const QList<EditorRow>* list : {&payroll_, &withholding_})
    for (const EditorRow& r : *list)
      if (EqualsIgnoreCase(r.Row.Number, number)) return true;
  return false;
}

std::optional<EntryRefusal> AgreementEditor::CheckEntry(const AgreementEntry& entry) {
  if (TrimText(entry.Number).isEmpty())
    return EntryRefusal{QStringLiteral("请输入协议号！"), EntryField::Number};
  if (TrimText(entry.Description).isEmpty())
    return EntryRefusal{QStringLiteral("请输入协议说明！"), EntryField::Description};
  // The keys are compared as typed, before trimming, so "ab" and "ab " are refused. Two empty
  // boxes agree, and an empty key is accepted.
  if (entry.Key != entry.KeyConfirm)
    return EntryRefusal{QStringLiteral("两次输入的密钥不一致！"), EntryField::Key};
  return std::nullopt;
}

// The entry checks, then what the boxes' limits guarantee in the dialog and a line of a data
// file's header needs: no control characters inside, texts GBK can hold.
std::optional<EntryRefusal> AgreementEditor::prepare(const AgreementEntry& entry,
                                                     Prepared& out) const {
  if (auto refusal = CheckEntry(entry)) return refusal;
  const QString number = TrimText(entry.Number);
  const QString description = TrimText(entry.Description);
  const QString key = TrimText(entry.Key);
  if (hasControlChar(number))
    return EntryRefusal{QStringLiteral("协议号不能含有控制字符！"), EntryField::Number};
  if (description.size() > kMaxDescriptionChars)
    return EntryRefusal{QStringLiteral("协议说明不能超过%1个字符！").arg(kMaxDescriptionChars),
                        EntryField::Description};
  if (hasControlChar(description))
    return EntryRefusal{QStringLiteral("协议说明不能含有控制字符！"), EntryField::Description};
  if (hasControlChar(key))
    return EntryRefusal{QStringLiteral("协议密钥不能含有控制字符！"), EntryField::Key};
  const std::optional<GbkString> gbkNumber = TryToGbk(number);
  if (!gbkNumber)
    return EntryRefusal{QStringLiteral("协议号含有无法保存的字符: %1").arg(number),
                        EntryField::Number};
  const std::optional<GbkString> gbkDescription = TryToGbk(description);
  if (!gbkDescription)
    return EntryRefusal{QStringLiteral("协议说明含有无法保存的字符: %1").arg(description),
                        EntryField::Description};
  // The key is never echoed.
  const std::optional<GbkString> gbkKey = TryToGbk(key);
  if (!gbkKey) return EntryRefusal{QStringLiteral("协议密钥含有无法保存的字符！"), EntryField::Key};
  // The limit counts GBK bytes: four Chinese characters make 8 and pass, five make 10 and are
  // refused.
  if (gbkKey->size() > kMaxKeyBytes)
    return EntryRefusal{QStringLiteral("协议密钥不能超过%1个字符！").arg(kMaxKeyBytes),
                        EntryField::Key};
  // The only write to out, after the last check, so a refused entry leaves it untouched.
  out = {*gbkNumber, *gbkDescription, *gbkKey};
  return std::nullopt;
}

std::optional<EntryRefusal> AgreementEditor::Add(int kind, const AgreementEntry& entry) {
  Prepared p;
  if (auto refusal = prepare(entry, p)) return refusal;
  if (numberTaken(p.number))
    return EntryRefusal{QStringLiteral("协议号已经存在！"), EntryField::Number};
  EditorRow row;
  row.Row = {p.number, p.description, stars(p.key), p.key};
  row.Mark = RowMark::New;
  rows(kind).append(row);
  changed_ = true;
  return std::nullopt;
}

std::optional<EntryRefusal> AgreementEditor::Replace(int kind, int index,
                                                     const AgreementEntry& entry) {
  QList<EditorRow>& list = rows(kind);
  // A row that does not exist is no refusal: nothing changes, and the caller gets the same nullopt
  // as after a replacement.
  if (index < 0 || index >= list.size()) return std::nullopt;
  Prepared p;
  if (auto refusal = prepare(entry, p)) return refusal;
  EditorRow& row = list[index];
  // A row that keeps its number must not be refused because of itself, so the search runs only
  // when the number differs.
  if (p.number != row.Row.Number && numberTaken(p.number))
    return EntryRefusal{QStringLiteral("协议号已经存在！"), EntryField::Number};
  // An entry equal to the row leaves the mark and changed_ alone, so confirming without an edit
  // causes no change.
  if (p.number == row.Row.Number && p.description == row.Row.Description && p.key == row.Row.Key)
    return std::nullopt;
  // The registry number stays the one the row was read with, however often it is replaced.
  if (row.Mark == RowMark::Unchanged) row.Mark = RowMark::Replaced;
  // A row marked New keeps that mark through a replacement, so apply() adds it with these values
  // instead of looking for an agreement to overwrite.
  row.Row = {p.number, p.description, stars(p.key), p.key};
  changed_ = true;
  return std::nullopt;
}

void AgreementEditor::Delete(int kind, int index) {
  QList<EditorRow>& list = rows(kind);
  if (index < 0 || index >= list.size()) return;
  const EditorRow& row = list[index];
  // A New row has not reached the registry, so taking it off the list is enough. For the others
  // the number and handle are copied before removeAt ends the life of the reference.
  if (row.Mark != RowMark::New) {
    deleted_.append({row.RegistryNumber, row.Agreement});
    changed_ = true;
  }
  list.removeAt(index);
}

AgreementEditor::ApplyResult AgreementEditor::ApplyChanges() {
  // Opened before the digest is compared, so that check and changes belong to the same
  // transaction; the early return leaves without Commit.
  RegistryTransaction change(registry_);
  // Applying these rows to what another program saved would undo its changes.
  if (registry_.DiskDigest() != baseDigest_) return ApplyResult::ChangedElsewhere;
  apply();
  change.Commit();
  // Without the new digest, the next call on this editor would take its own save for another
  // program's.
  baseDigest_ = registry_.DiskDigest();
  return ApplyResult::Saved;
}

// Each row acts on the agreement it was read from, found before anything changes: looking the
// agreements up by number while applying could pick the wrong one once rows swap numbers.
void AgreementEditor::apply() {
  auto resolve = [this](const std::weak_ptr<AgreementItem>& handle,
                        const GbkString& number) -> std::shared_ptr<AgreementItem> {
    // A handle can still be alive although its agreement has left the registry, hence the IndexOf
    // test. In that case, or when the handle has expired, the number the row was read with
    // decides.
    if (auto item = handle.lock(); item && registry_.IndexOf(item.get()) >= 0) return item;
    const int index = registry_.IndexOf(registry_.FindByNumber(number));
    return index >= 0 ? registry_.Handle(index).lock() : nullptr;
  };
  QList<std::shared_ptr<AgreementItem>> doomed;
  for (const Deleted& d : deleted_) doomed.append(resolve(d.agreement, d.registryNumber));
  // targets[k][i] belongs to row i of kind k + 1 and is null unless that row is marked Replaced.
  // The lists must therefore keep their order until the last loop.
  QList<std::shared_ptr<AgreementItem>> targets[2];
  for (int k = 0; k < 2; ++k) {
    for (const EditorRow& row : rows(k + 1))
      targets[k].append(row.Mark == RowMark::Replaced ? resolve(row.Agreement, row.RegistryNumber)
                                                      : nullptr);
  }
  for (const auto& item : doomed) {
    const int index = registry_.IndexOf(item.get());
    if (index < 0) continue;
    // The shared pointers in doomed keep the item alive after this, so the comparison below is
    // valid. Rows aimed at it lose their target and do not write to an agreement that is gone.
    registry_.Delete(index);
    for (auto& t : targets)
      for (auto& target : t)
        if (target == item) target.reset();
  }
  // Emptied before Commit, so that a later call after a failed save does not delete again.
  deleted_.clear();
  for (int k = 0; k < 2; ++k) {
    const uint8_t kind = uint8_t(k + 1);
    QList<EditorRow>& list = rows(kind);
    for (int i = 0; i < list.size(); ++i) {
      EditorRow& row = list[i];
      AgreementItem* item = nullptr;
      if (row.Mark == RowMark::New) {
        item = &registry_.Add();
        // Relies on Add placing the new agreement last in the registry.
        row.Agreement = registry_.Handle(registry_.Count() - 1);
      } else if (row.Mark == RowMark::Replaced) {
        item = targets[k][i].get();
      }
      // Null for an unchanged row and for a replaced one whose agreement was not found; neither
      // writes anything.
      if (item) {
        item->Kind = kind;
        item->Description = row.Row.Description;
        item->SetCurrent(row.Row.Number, row.Row.Key);
      }
      // From here on the row counts as read from the registry, so a further call neither adds it
      // twice nor looks for its former number.
      row.Mark = RowMark::Unchanged;
      row.RegistryNumber = row.Row.Number;
    }
  }
}

QString AgreementEditor::DeleteQuestion() {
  return QStringLiteral(
      "删除协议号可能会导致使用该协议号生成的文件无法打开，如果要修改协议号，请使用“替换”按钮。\n"
      "确定要删除该协议号吗？");
}

QString AgreementEditor::ChangedElsewhereMessage() {
  return QStringLiteral(
      "配置文件Config.dat已被其他程序修改，列表现在显示修改后的协议。"
      "本窗口中的修改没有保存，请重新输入后再保存。");
}

}  // namespace ordal
