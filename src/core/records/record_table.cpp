/*
 * Stores a table's records as packed byte blocks in an arena and edits them through a cursor and
 * one pending record. Edit or Append prepares the pending values, the setters change them, and
 * Post encodes them into a new block; stored blocks are not rewritten in place. A natural position
 * numbers the records as stored, a row numbers them as shown, and under an index `order` maps row
 * to position. Appends made under an index while controls are disabled join that order later, so
 * code that reads rows calls sync() first. The journal hears of changes by position, observers by
 * row.
 */
#include "records/record_table.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "records/record_table_arena.h"
#include "records/record_table_journal.h"
#include "text/conversion_error.h"
#include "text/ordal_error.h"
#include "text/signed_text.h"

namespace ordal {

namespace {

// A stored record is one block in the arena:
//   null bitmap (one bit per field, then the wide bit) | length per text that is not null
//   (1 byte, or 2 when a text may pass 255 bytes) | the amounts and whole numbers that are not
//   null, 4 bytes each (8 when one of them needs it: the wide bit) | texts
// Every field is reached in time bounded by the field count, and a record costs one
// allocation-free copy; a typical payroll record takes about 50 bytes.
constexpr size_t kMaxTextBytes = 0xFFFF;

QString notEditingMessage() { return QStringLiteral("Dataset not in edit or insert mode"); }
QString closedMessage() {
  return QStringLiteral("Cannot perform this operation on a closed dataset");
}

// memcpy, because a number starts wherever the lengths before it end and may lie at an odd
// address. The narrow form widens with its sign, so -5 stored in 4 bytes reads as -5.
int64_t readNumber(const char* p, bool wide) {
  if (wide) {
    int64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
  }
  int32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

bool fitsNarrow(int64_t v) {
  return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
}

// Orders by unsigned bytes, then by length, so "AB" comes before "ABC". With nothing in common to
// compare, memcmp is skipped and the lengths alone decide.
int compareBytes(const char* a, size_t na, const char* b, size_t nb) {
  const size_t n = std::min(na, nb);
  if (n != 0) {
    const int c = std::memcmp(a, b, n);  // memcmp compares as unsigned char
    if (c != 0) return c < 0 ? -1 : 1;
  }
  return na < nb ? -1 : (na > nb ? 1 : 0);
}

int compareNumbers(int64_t a, int64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

// Strict whole-number text: optional sign and decimal digits, blanks around allowed.
std::optional<int32_t> tryParseInteger(const QByteArray& input) {
  const SignedText sign = ReadSign(input);
  const QByteArray& text = sign.text;
  const bool negative = sign.negative;
  qsizetype i = sign.at;
  if (i >= text.size()) return std::nullopt;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    // The limit is one past the largest int32_t because the sign is applied later: 2147483648
    // passes here, is kept as -2147483648 and refused as a positive number. Leaving early also
    // keeps a long run of digits from overflowing value.
    if (value > int64_t(std::numeric_limits<int32_t>::max()) + 1) return std::nullopt;
  }
  if (negative) value = -value;
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
    return std::nullopt;
  return int32_t(value);
}

// A value as the messages quote it: at most 60 characters, a longer one cut with "…". A file
// can hold a value of any size; only its start is decoded.
QString quotedValue(const QByteArray& text) {
  constexpr int kMax = 60;
  // A GBK character takes at most two bytes, so 120 bytes are enough for 60 characters.
  const GbkString start = CutToWidth(text, 2 * kMax);
  QString value = FromGbk(start);
  // Both tests are needed: 60 two-byte characters cut from a longer text give exactly 60
  // characters, yet the text goes on and needs the mark.
  if (value.size() <= kMax && start.size() == text.size()) return value;
  value.truncate(kMax);
  return value + QChar(0x2026);
}

int32_t parseInteger(const QByteArray& text) {
  if (auto v = tryParseInteger(text)) return *v;
  throw ConversionError(QStringLiteral("“%1”不是有效的整数.").arg(quotedValue(text)));
}

Currency parseCurrency(const QByteArray& text) {
  if (auto v = Currency::TryParse(text)) return *v;
  throw ConversionError(QStringLiteral("“%1”不是有效的金额.").arg(quotedValue(text)));
}

int32_t currencyToInteger(Currency c) {
  // Halves away from zero, clamped to the 32-bit range.
  const int64_t raw = c.raw();
  const int64_t half = Currency::kScale / 2;
  // Division cuts toward zero, so the negative side is mirrored: -2.5 units become -(2.5 + 0.5) =
  // -3, as 2.5 becomes 3.
  int64_t units = raw >= 0 ? (raw + half) / Currency::kScale : -((-raw + half) / Currency::kScale);
  units = std::clamp<int64_t>(units, std::numeric_limits<int32_t>::min(),
                              std::numeric_limits<int32_t>::max());
  return int32_t(units);
}

bool holds(CompareOp op, int cmp) {
  switch (op) {
    case CompareOp::Equal:
      return cmp == 0;
    case CompareOp::NotEqual:
      return cmp != 0;
    case CompareOp::Greater:
      return cmp > 0;
    case CompareOp::Less:
      return cmp < 0;
    case CompareOp::GreaterEqual:
      return cmp >= 0;
    case CompareOp::LessEqual:
      return cmp <= 0;
  }
  return false;
}

// Big-endian first eight bytes, zero padded: differing prefixes order texts as memcmp does.
uint64_t textPrefix(const char* p, size_t n) {
  // "AB" gives 0x4142000000000000. Zero padding makes "A" and "A" followed by a zero byte equal
  // here, so an equal prefix still needs the sizes or the full texts.
  uint64_t v = 0;
  const size_t k = std::min<size_t>(n, 8);
  for (size_t i = 0; i < k; ++i) v |= uint64_t(static_cast<unsigned char>(p[i])) << (56 - 8 * i);
  return v;
}

bool sameIndex(const IndexDef& a, const IndexDef& b) {
  if (a.keys.size() != b.keys.size()) return false;
  for (size_t k = 0; k < a.keys.size(); ++k)
    if (a.keys[k].field != b.keys[k].field || a.keys[k].descending != b.keys[k].descending)
      return false;
  return true;
}

}  // namespace

// The blocks and what describes them travel together: records points into arena, so neither is of
// use without the other. DetachFrom sets nullBlock only when it takes the whole table; a cut-off
// tail carries plain copies.
struct RecordTable::Detached::Store {
  RecordTableArena arena;
  std::vector<const char*> records;
  const char* nullBlock = nullptr;
  size_t liveBytes = 0;
  size_t deadBytes = 0;
  std::optional<IndexDef> index;
  std::vector<int32_t> order;  // kept only when the records left the table whole
};

RecordTable::Detached::Detached() : s(std::make_unique<Store>()) {}
RecordTable::Detached::~Detached() = default;
RecordTable::Detached::Detached(Detached&& other) noexcept = default;
RecordTable::Detached& RecordTable::Detached::operator=(Detached&& other) noexcept = default;
int RecordTable::Detached::Count() const { return s ? int(s->records.size()) : 0; }

// All state of the table. RecordTable's const methods change it too, through d, when they call
// sync(); a row or current read without that may come from an order that still lacks records.
struct RecordTable::Impl {
  // number holds the raw amount or the whole number, text the bytes of a text field; the field's
  // type decides which one counts.
  struct Value {
    bool null = true;
    int64_t number = 0;
    QByteArray text;
  };

  // Fixed at Open from the field definitions (titles may change later, the shape may not).
  std::vector<FieldDef> fields;
  // types and sizes are copies, so a change through MutableField does not alter how existing
  // blocks are read.
  std::vector<FieldType> types;
  std::vector<int> sizes;         // byte widths of the texts, as opened
  std::vector<int> slot;          // per field: its numeric ordinal or its text ordinal
  std::vector<int> numberFields;  // per numeric ordinal: its field
  int numberCount = 0;
  int textCount = 0;
  size_t bitmapBytes = 0;
  std::vector<int> textFields;  // per text ordinal: its field
  size_t lengthBytes = 1;       // per text length
  size_t headBytes = 0;         // the bitmap: the part every block has

  bool open = false;
  RecordTableArena arena;
  std::vector<const char*> records;  // natural order
  // The one block of every record whose fields are all null: a file of empty records costs a
  // pointer per record. It lives in the arena and counts in neither live nor dead bytes.
  const char* nullBlock = nullptr;
  size_t liveBytes = 0;
  size_t deadBytes = 0;

  std::optional<IndexDef> index;
  std::vector<int32_t> order;  // row -> natural position, while an index is selected
  // Records appended under an index while controls are disabled (bulk reads) join the order
  // lazily, in one merge, instead of one insertion each.
  std::vector<int32_t> unplaced;
  bool stale = false;
  int stalePos = -1;  // the current record while stale

  int current = -1;
  bool eof = true;
  bool bof = true;
  TableState state = TableState::Closed;
  std::vector<Value> pending;

  std::vector<RecordTableObserver*> observers;
  int disabled = 0;
  RecordTableJournal* journal = nullptr;

  // A copy outside the arena, so the journal can keep it after the block is retired and its memory
  // dropped.
  QByteArray storedBytes(const char* block) const {
    return QByteArray(block, qsizetype(blockSize(block)));
  }

  // A stored record as the journal gave it back: refused unless it has this layout's shape.
  const char* copyStored(const QByteArray& stored) {
    // The tests must run in this order: lengthsEnd reads the bitmap and blockSize reads the
    // lengths, so each part must be known to be there before the next test reads it.
    if (size_t(stored.size()) < headBytes ||
        size_t(stored.size()) < lengthsEnd(stored.constData()) ||
        blockSize(stored.constData()) != size_t(stored.size()))
      throw OrdalError(QStringLiteral("Stored record does not fit the table's layout"));
    char* block = arena.Allocate(size_t(stored.size()));
    std::memcpy(block, stored.constData(), size_t(stored.size()));
    liveBytes += size_t(stored.size());
    return block;
  }

  // Equal types and widths and a one-to-one field map give the same bitmap size and length width,
  // so a block of one table can be read by the other unchanged.
  bool sameLayout(const Impl& source, const std::vector<int>& sourceFields) const {
    if (source.types != types || source.sizes != sizes || sourceFields.size() != fields.size())
      return false;
    for (size_t f = 0; f < sourceFields.size(); ++f)
      if (sourceFields[f] != int(f)) return false;
    return true;
  }

  const char* copyBlock(const char* block) {
    const size_t size = blockSize(block);
    char* copy = arena.Allocate(size);
    std::memcpy(copy, block, size);
    liveBytes += size;
    return copy;
  }

  // --- layout of a block ---
  void computeLayout() {
    types.clear();
    sizes.clear();
    slot.clear();
    numberFields.clear();
    textFields.clear();
    numberCount = textCount = 0;
    size_t textBytes = 0;
    int widest = 0;
    for (size_t f = 0; f < fields.size(); ++f) {
      const FieldDef& def = fields[f];
      types.push_back(def.type);
      sizes.push_back(std::max(def.size, 0));
      if (def.type == FieldType::Text) {
        slot.push_back(textCount++);
        textFields.push_back(int(f));
        textBytes += size_t(std::max(def.size, 0));
        widest = std::max(widest, def.size);
      } else {
        slot.push_back(numberCount++);
        numberFields.push_back(int(f));
      }
    }
    if (textBytes > kMaxTextBytes)
      throw OrdalError(QStringLiteral("Record too large: %1 bytes of text fields").arg(textBytes));
    // One bit per field and one wide bit, rounded up: 7 fields need 1 byte, 8 fields need 2.
    bitmapBytes = (fields.size() + 1 + 7) / 8;
    // One field wider than 255 bytes gives all texts two-byte lengths, so lengthAt can step by a
    // fixed width.
    lengthBytes = widest > 0xFF ? 2 : 1;
    headBytes = bitmapBytes;
  }

  static bool bit(const char* block, size_t index) {
    return (static_cast<unsigned char>(block[index >> 3]) >> (index & 7)) & 1;
  }
  static void setBit(char* block, size_t index) {
    block[index >> 3] = char(static_cast<unsigned char>(block[index >> 3]) | (1u << (index & 7)));
  }
  bool wide(const char* block) const { return bit(block, fields.size()); }
  size_t numberBytes(const char* block) const { return wide(block) ? 8 : 4; }

  // The texts before text ordinal `k` that are not null: the index of k's length.
  size_t textsBefore(const char* block, int k) const {
    size_t present = 0;
    for (int i = 0; i < k; ++i) present += bit(block, size_t(textFields[size_t(i)])) ? 0 : 1;
    return present;
  }
  // ordinal counts only the texts that are not null, as textsBefore returns it. Two-byte lengths
  // stand low byte first: 300 is 0x2C 0x01, read as 44 + 256.
  size_t lengthAt(const char* block, size_t ordinal) const {
    const unsigned char* p =
        reinterpret_cast<const unsigned char*>(block) + bitmapBytes + lengthBytes * ordinal;
    return lengthBytes == 1 ? p[0] : size_t(p[0]) | (size_t(p[1]) << 8);
  }
  // Where the numbers start: after the bitmap and the lengths.
  size_t lengthsEnd(const char* block) const {
    return bitmapBytes + lengthBytes * textsBefore(block, textCount);
  }
  // Where the texts start: after the numbers that are not null.
  size_t textsOffset(const char* block) const {
    size_t present = 0;
    for (const int f : numberFields) present += bit(block, size_t(f)) ? 0 : 1;
    return lengthsEnd(block) + present * numberBytes(block);
  }

  // Example with a short text field, an amount and a whole number, holding "ABC", a 4-byte amount
  // and null: 1 byte of bitmap, 1 of length, 4 for the amount and 3 of text make 9. An all-null
  // block is just its bitmap.
  size_t blockSize(const char* block) const {
    size_t size = textsOffset(block);
    const size_t texts = textsBefore(block, textCount);
    for (size_t i = 0; i < texts; ++i) size += lengthAt(block, i);
    return size;
  }

  static bool blockNull(const char* block, int field) { return bit(block, size_t(field)); }
  // A null number reads as zero.
  int64_t blockNumber(const char* block, int field) const {
    if (blockNull(block, field)) return 0;
    // Null numbers take no space, so the offset counts only the stored ones before this field:
    // with the first of three null, the third stands at index 1.
    const int k = slot[size_t(field)];
    size_t before = 0;
    for (int i = 0; i < k; ++i) before += bit(block, size_t(numberFields[size_t(i)])) ? 0 : 1;
    const size_t width = numberBytes(block);
    return readNumber(block + lengthsEnd(block) + before * width, width == 8);
  }
  // A null text reads as empty.
  void blockText(const char* block, int field, const char** data, size_t* size) const {
    // For a null text, `before` is the index of the next stored length, or one past the last, so
    // that length must not be read as its own; the size is 0 instead.
    const size_t before = textsBefore(block, slot[size_t(field)]);
    size_t begin = textsOffset(block);
    for (size_t i = 0; i < before; ++i) begin += lengthAt(block, i);
    *data = block + begin;
    *size = blockNull(block, field) ? 0 : lengthAt(block, before);
  }

  // Every text of a block in one pass: the lengths and the texts stand in text order.
  void textViews(const char* block, QByteArrayView* views) const {
    // views is indexed by field, and the entries of number fields stay as they were. The views
    // point into the arena, so compaction or clearing ends them.
    const char* text = block + textsOffset(block);
    size_t ordinal = 0;
    for (const int f : textFields) {
      if (blockNull(block, f)) {
        views[f] = {};
        continue;
      }
      const size_t n = lengthAt(block, ordinal++);
      views[f] = QByteArrayView(text, qsizetype(n));
      text += n;
    }
  }

  // Made on first use and shared by pointer. The wide bit stays clear, and with all field bits set
  // blockSize comes to headBytes, so the general readers need no special case.
  const char* sharedNullBlock() {
    if (!nullBlock) {
      char* block = arena.Allocate(headBytes);
      std::memset(block, 0, headBytes);
      for (size_t f = 0; f < fields.size(); ++f) setBit(block, f);
      nullBlock = block;
    }
    return nullBlock;
  }

  // Works in two passes: the first adds up the sizes so that one allocation fits exactly, the
  // second writes with three cursors for lengths, numbers and texts, each moving only for values
  // that are not null.
  const char* encodePending() {
    // An empty text is not null, so a record holding one gets a block of its own with a length of
    // 0.
    if (std::all_of(pending.begin(), pending.end(), [](const Value& v) { return v.null; }))
      return sharedNullBlock();
    size_t textBytes = 0;
    size_t texts = 0;
    size_t present = 0;
    bool isWide = false;
    for (size_t f = 0; f < fields.size(); ++f) {
      if (pending[f].null) continue;
      if (types[f] == FieldType::Text) {
        textBytes += size_t(pending[f].text.size());
        ++texts;
      } else {
        ++present;
        // One large number makes all numbers of the record 8 bytes wide.
        isWide = isWide || !fitsNarrow(pending[f].number);
      }
    }
    const size_t width = isWide ? 8 : 4;
    const size_t lengthsSize = lengthBytes * texts;
    const size_t size = headBytes + lengthsSize + present * width + textBytes;
    char* block = arena.Allocate(size);
    // Unused bitmap bits must be zero: Post compares old and new bytes to see whether an edit
    // changed anything.
    std::memset(block, 0, headBytes);
    if (isWide) setBit(block, fields.size());
    unsigned char* length = reinterpret_cast<unsigned char*>(block) + headBytes;
    char* number = block + headBytes + lengthsSize;
    char* text = number + present * width;
    for (size_t f = 0; f < fields.size(); ++f) {
      const Value& v = pending[f];
      if (v.null) setBit(block, f);
      if (types[f] == FieldType::Text) {
        if (v.null) continue;
        const size_t n = size_t(v.text.size());
        if (n > 0) std::memcpy(text, v.text.constData(), n);
        text += n;
        length[0] = static_cast<unsigned char>(n & 0xFF);
        if (lengthBytes == 2) length[1] = static_cast<unsigned char>(n >> 8);
        length += lengthBytes;
      } else if (!v.null) {
        if (isWide) {
          std::memcpy(number, &v.number, 8);
        } else {
          const int32_t narrow = int32_t(v.number);
          std::memcpy(number, &narrow, 4);
        }
        number += width;
      }
    }
    liveBytes += size;
    return block;
  }

  // Editing works on copies, as blocks are not rewritten in place. The text is copied out of the
  // arena, so the pending record does not depend on the block.
  void decodeIntoPending(const char* block) {
    resetPending();
    for (size_t f = 0; f < fields.size(); ++f) {
      Value& v = pending[f];
      v.null = blockNull(block, int(f));
      if (types[f] == FieldType::Text) {
        const char* p;
        size_t n;
        blockText(block, int(f), &p, &n);
        v.text = QByteArray(p, qsizetype(n));
      } else {
        v.number = blockNumber(block, int(f));
      }
    }
  }

  void resetPending() {
    pending.resize(fields.size());
    for (Value& v : pending) {
      v.null = true;
      v.number = 0;
      v.text = QByteArray();
    }
  }

  // Only the counters move; the bytes stay until compactIfWorthwhile rebuilds the arena. The
  // shared null block is in neither counter, so it is left out here as well.
  void retire(const char* block) {
    if (block == nullBlock) return;
    const size_t size = blockSize(block);
    liveBytes -= size;
    deadBytes += size;
  }

  // Rebuilds the arena once dead blocks outweigh live ones, so edits cannot grow memory.
  void compactIfWorthwhile() {
    // Needs at least 4 MiB of dead bytes and as many dead as live: 5 dead against 8 live waits, 8
    // against 8 rebuilds. Afterwards pointers to old blocks are invalid, so callers must fetch
    // them again from records.
    if (deadBytes < (size_t(4) << 20) || deadBytes < liveBytes) return;
    RecordTableArena fresh;
    const char* freshNull = nullptr;
    // By reference, so the loop redirects each pointer while blockSize still reads the old arena.
    // nullBlock keeps its old address until the end, because it is what the test compares with.
    for (const char*& block : records) {
      if (block == nullBlock) {
        if (!freshNull) {
          char* copy = fresh.Allocate(headBytes);
          std::memcpy(copy, nullBlock, headBytes);
          freshNull = copy;
        }
        block = freshNull;
        continue;
      }
      const size_t size = blockSize(block);
      char* copy = fresh.Allocate(size);
      std::memcpy(copy, block, size);
      block = copy;
    }
    arena.Swap(fresh);
    nullBlock = freshNull;
    deadBytes = 0;
  }

  // The index definition stays, so a cleared table goes on sorting new records; Open and Close
  // reset it themselves.
  void dropRecords() {
    unplaced.clear();
    stale = false;
    records.clear();
    records.shrink_to_fit();
    order.clear();
    order.shrink_to_fit();
    arena.Clear();
    nullBlock = nullptr;
    liveBytes = deadBytes = 0;
    current = -1;
    eof = bof = true;
  }

  // --- rows ---
  int count() const { return int(records.size()); }
  int posOfRow(int row) const { return index ? order[size_t(row)] : row; }
  const char* blockOfRow(int row) const { return records[size_t(posOfRow(row))]; }
  // Searches the order from the start, so its cost grows with the record count. Without an index,
  // row and position are the same number.
  int rowOfPos(int pos) const {
    if (!index) return pos;
    auto it = std::find(order.begin(), order.end(), pos);
    return it == order.end() ? -1 : int(it - order.begin());
  }
  bool validRow(int row) const { return row >= 0 && row < count(); }
  bool validField(int field) const { return field >= 0 && field < int(fields.size()); }

  // Index order of two stored records: the keys, then the natural position (stability).
  int compareStored(int posA, int posB) const {
    // Nulls read as zero or empty, so a null amount ties with 0. A descending key turns only its
    // own result; the final tie-break by position still ascends, and thanks to it two different
    // positions never compare equal.
    const char* a = records[size_t(posA)];
    const char* b = records[size_t(posB)];
    for (const IndexKey& key : index->keys) {
      int c;
      if (types[size_t(key.field)] == FieldType::Text) {
        const char *pa, *pb;
        size_t na, nb;
        blockText(a, key.field, &pa, &na);
        blockText(b, key.field, &pb, &nb);
        c = compareBytes(pa, na, pb, nb);
      } else {
        c = compareNumbers(blockNumber(a, key.field), blockNumber(b, key.field));
      }
      if (c != 0) return key.descending ? -c : c;
    }
    return compareNumbers(posA, posB);
  }

  // Places a natural position into the index order; returns its row.
  int insertIntoOrder(int pos) {
    // The order must be sorted already and pos must not be in it, while its block must already
    // stand in records, as compareStored reads it from there.
    auto it = std::lower_bound(order.begin(), order.end(), pos,
                               [this](int32_t a, int32_t b) { return compareStored(a, b) < 0; });
    it = order.insert(it, pos);
    return int(it - order.begin());
  }

  // The record at `pos`, shown at `oldRow`, was replaced: it takes its place in the order,
  // becomes current, and the observers see it change or move.
  void placeReplaced(int pos, int oldRow) {
    int row = oldRow;
    if (index) {
      // Taken out first, because with its new values it may break the sort that the binary search
      // relies on. The new row therefore counts without the old one, which matches telling
      // observers removed first, inserted second.
      order.erase(order.begin() + oldRow);
      row = insertIntoOrder(pos);
    }
    current = row;
    compactIfWorthwhile();
    if (row == oldRow) {
      notify([row](RecordTableObserver* o) { o->RecordChanged(row); });
    } else {
      notify([oldRow](RecordTableObserver* o) { o->RecordRemoved(oldRow); });
      notify([row](RecordTableObserver* o) { o->RecordInserted(row); });
    }
    notifyCurrent();
  }

  // The natural position of the current record (-1 for none); forgets any pending merge,
  // for callers that rebuild the order anyway.
  int currentPos() {
    int pos = -1;
    if (stale)
      pos = stalePos;
    else if (validRow(current))
      pos = posOfRow(current);
    stale = false;
    unplaced.clear();
    return pos;
  }

  void sync() {
    if (!stale) return;
    stale = false;
    // More than one new record per eight placed leads to a full rebuild: 100 new against 700 are
    // rebuilt (800 > 700), against 1000 they are merged.
    if (unplaced.size() * 8 > order.size()) {
      buildOrder();
    } else {
      auto less = [this](int32_t a, int32_t b) { return compareStored(a, b) < 0; };
      // Only the newcomers are sorted; the merge then needs both halves sorted by the same rule,
      // which compareStored and buildOrder share.
      std::sort(unplaced.begin(), unplaced.end(), less);
      const size_t mid = order.size();
      order.insert(order.end(), unplaced.begin(), unplaced.end());
      std::inplace_merge(order.begin(), order.begin() + ptrdiff_t(mid), order.end(), less);
    }
    unplaced.clear();
    unplaced.shrink_to_fit();
    current = rowOfPos(stalePos);
  }

  void buildOrder() {
    // The keys are pulled out of the blocks once, so the sort compares plain numbers and reads
    // text only when the first eight bytes tie.
    struct Key {
      uint64_t number;  // amount or whole number with the sign bit flipped, or a text prefix
      const char* text;
      uint32_t size;
      bool isText;
      bool descending;
    };
    const size_t keyCount = index->keys.size();
    const size_t n = records.size();
    std::vector<Key> keys(n * keyCount);
    for (size_t pos = 0; pos < n; ++pos) {
      const char* block = records[pos];
      for (size_t k = 0; k < keyCount; ++k) {
        const IndexKey& ik = index->keys[k];
        Key& key = keys[pos * keyCount + k];
        key.descending = ik.descending;
        if (types[size_t(ik.field)] == FieldType::Text) {
          size_t size;
          blockText(block, ik.field, &key.text, &size);
          key.size = uint32_t(size);
          key.number = textPrefix(key.text, size);
          key.isText = true;
        } else {
          // With the sign bit flipped, unsigned comparison gives the signed order: -1 becomes
          // 0x7FFFFFFFFFFFFFFF and 0 becomes 0x8000000000000000, so -1 comes first.
          key.number = uint64_t(blockNumber(block, ik.field)) ^ (uint64_t(1) << 63);
          key.text = nullptr;
          key.size = 0;
          key.isText = false;
        }
      }
    }
    order.resize(n);
    for (size_t i = 0; i < n; ++i) order[i] = int32_t(i);
    const Key* base = keys.data();
    std::sort(order.begin(), order.end(), [base, keyCount](int32_t a, int32_t b) {
      const Key* ka = base + size_t(a) * keyCount;
      const Key* kb = base + size_t(b) * keyCount;
      for (size_t k = 0; k < keyCount; ++k) {
        int c = 0;
        // Must give the same order as compareStored, since later insertions search what is sorted
        // here. Unequal numbers or prefixes decide; equal prefixes go on to the full bytes when a
        // text is longer than 8, else to the sizes.
        if (ka[k].number != kb[k].number)
          c = ka[k].number < kb[k].number ? -1 : 1;
        else if (ka[k].isText && (ka[k].size > 8 || kb[k].size > 8))
          c = compareBytes(ka[k].text, ka[k].size, kb[k].text, kb[k].size);
        else if (ka[k].isText)
          c = ka[k].size < kb[k].size ? -1 : (ka[k].size > kb[k].size ? 1 : 0);
        if (c != 0) return ka[k].descending ? c > 0 : c < 0;
      }
      // Equal keys keep their natural order, which std::sort alone does not promise.
      return a < b;
    });
  }

  // --- values ---
  // The stored record of `row` where `field` has a value (the order merged first); nullptr
  // for no such row or field and for a null value.
  const char* valueBlock(int row, int field) {
    sync();
    if (!validRow(row) || !validField(field)) return nullptr;
    const char* block = blockOfRow(row);
    return blockNull(block, field) ? nullptr : block;
  }
  bool pendingActive() const { return state == TableState::Insert || state == TableState::Edit; }
  const char* currentBlock() const { return validRow(current) ? blockOfRow(current) : nullptr; }

  void requireOpen() const {
    if (!open) throw OrdalError(closedMessage());
  }
  void requirePending(int field) const {
    if (!pendingActive()) throw OrdalError(notEditingMessage());
    if (!validField(field))
      throw OrdalError(QStringLiteral("Field index %1 out of range").arg(field));
  }

  // --- notifications ---
  template <typename F>
  void notify(F&& f) {
    // Events are dropped, not kept, while controls are disabled; EnableControls makes up for them
    // with one TableReset.
    if (disabled > 0) return;
    // A copy, so an observer may add or remove observers from its callback without upsetting the
    // loop.
    const std::vector<RecordTableObserver*> copy = observers;
    for (RecordTableObserver* o : copy) f(o);
  }
  void notifyReset() {
    notify([](RecordTableObserver* o) { o->TableReset(); });
  }
  void notifyCurrent() {
    const int row = current;
    notify([row](RecordTableObserver* o) { o->CurrentChanged(row); });
  }
};

RecordTable::RecordTable() : d(std::make_unique<Impl>()) {}
RecordTable::~RecordTable() {
  if (d->journal) d->journal->TableDestroyed();
}

// --- layout ---

void RecordTable::ClearFields() {
  Close();
  d->fields.clear();
  d->types.clear();
  d->sizes.clear();
  d->slot.clear();
  d->pending.clear();
}

// Adding a field to an open table closes it and drops its records, as the layout is fixed at Open.
// Only texts keep a width; a negative one becomes 0.
void RecordTable::AddField(const FieldDef& def) {
  if (d->open) Close();
  FieldDef f = def;
  if (f.type != FieldType::Text) f.size = 0;
  f.size = std::max(f.size, 0);
  d->fields.push_back(f);
}

// Also empties a table that is already open and forgets its index. The journal is reset first,
// because its positions and stored bytes describe records that are about to go.
void RecordTable::Open() {
  if (d->journal) d->journal->Reset();
  d->dropRecords();
  d->index.reset();
  d->computeLayout();
  d->resetPending();
  d->open = true;
  d->state = TableState::Browse;
  d->notifyReset();
}

void RecordTable::Close() {
  if (d->journal) d->journal->Reset();
  const bool wasOpen = d->open;
  d->dropRecords();
  d->index.reset();
  d->open = false;
  d->state = TableState::Closed;
  if (wasOpen) d->notifyReset();
}

bool RecordTable::IsOpen() const { return d->open; }

int RecordTable::FieldCount() const { return int(d->fields.size()); }

const FieldDef& RecordTable::Field(int index) const {
  static const FieldDef none;
  return d->validField(index) ? d->fields[size_t(index)] : none;
}

FieldDef& RecordTable::MutableField(int index) {
  if (!d->validField(index))
    throw OrdalError(QStringLiteral("Field index %1 out of range").arg(index));
  return d->fields[size_t(index)];
}

int RecordTable::FieldIndex(const QByteArray& name) const {
  for (size_t i = 0; i < d->fields.size(); ++i)
    if (EqualsIgnoreCase(d->fields[i].name, name)) return int(i);
  return -1;
}

// --- records ---

int RecordTable::RecordCount() const { return d->count(); }
int RecordTable::CurrentRow() const {
  d->sync();
  return d->current;
}
TableState RecordTable::State() const { return d->state; }

// Used by the cursor moves: a pending record is posted, not lost, before the cursor leaves it.
// False means the table is closed and the caller does nothing.
bool RecordTable::LeaveCurrent() {
  d->sync();
  if (!d->open) return false;
  if (d->pendingActive()) Post();
  return true;
}

void RecordTable::First() {
  if (!LeaveCurrent()) return;
  d->current = d->count() > 0 ? 0 : -1;
  d->bof = true;
  d->eof = d->count() == 0;
  d->notifyCurrent();
}

void RecordTable::Next() {
  if (!LeaveCurrent()) return;
  // On the last of 3 records, 2 + 1 >= 3 sets eof and keeps current there, so a loop on Eof
  // handles the last record before it ends.
  if (d->current + 1 >= d->count()) {
    d->eof = true;
    return;
  }
  ++d->current;
  d->bof = d->eof = false;
  d->notifyCurrent();
}

void RecordTable::Prior() {
  if (!LeaveCurrent()) return;
  if (d->current <= 0) {
    d->bof = true;
    return;
  }
  --d->current;
  d->bof = d->eof = false;
  d->notifyCurrent();
}

void RecordTable::Last() {
  if (!LeaveCurrent()) return;
  d->current = d->count() - 1;
  // Set at once, unlike in Next, which sets it only on the step past the last record: a loop on
  // Eof started after Last does not run.
  d->eof = true;
  d->bof = d->count() == 0;
  d->notifyCurrent();
}

bool RecordTable::Eof() const { return d->eof || d->count() == 0; }
bool RecordTable::Bof() const { return d->bof || d->count() == 0; }

void RecordTable::MoveTo(int row) {
  if (!LeaveCurrent()) return;
  if (d->count() == 0) {
    d->current = -1;
    d->eof = d->bof = true;
    return;
  }
  d->current = std::clamp(row, 0, d->count() - 1);
  d->eof = d->bof = false;
  d->notifyCurrent();
}

// Nothing enters records until Post, and current stays where it was, so Cancel has only the
// pending values to forget.
void RecordTable::Append() {
  d->requireOpen();
  if (d->pendingActive()) Post();
  d->resetPending();
  d->state = TableState::Insert;
}

void RecordTable::Edit() {
  d->sync();
  d->requireOpen();
  // A second Edit must not reload the values, or it would lose those already set.
  if (d->pendingActive()) return;
  if (!d->validRow(d->current)) {
    Append();
    return;
  }
  d->decodeIntoPending(d->currentBlock());
  d->state = TableState::Edit;
}

void RecordTable::Post() {
  d->requireOpen();
  if (!d->pendingActive()) return;
  if (d->state == TableState::Insert) {
    d->records.push_back(nullptr);
    d->records.back() = d->encodePending();
    postAppended();
    return;
  }
  d->sync();
  const int oldRow = d->current;
  const int pos = d->posOfRow(oldRow);
  const char* old = d->records[size_t(pos)];
  d->records[size_t(pos)] = d->encodePending();
  if (d->journal) {
    // old is still readable, because encodePending only adds to the arena. An edit that ends with
    // the same bytes is not journaled, so it makes no undo step.
    const QByteArray before = d->storedBytes(old);
    if (before != d->storedBytes(d->records[size_t(pos)])) d->journal->Replaced(pos, before);
  }
  d->retire(old);
  // State and pending are settled before observers are called, so their reads get the stored
  // record.
  d->state = TableState::Browse;
  d->resetPending();
  d->placeReplaced(pos, oldRow);
}

// The record just placed at the end of the natural order becomes the current one.
void RecordTable::postAppended() {
  const int pos = d->count() - 1;
  if (d->journal) d->journal->Appended(pos);
  // Placing records one by one would shift the order's entries again and again in a bulk read.
  // Only the position is noted here, and sync() later merges it and sets current from stalePos.
  if (d->index && d->disabled > 0) {
    d->unplaced.push_back(pos);
    d->stale = true;
    d->stalePos = pos;
    d->state = TableState::Browse;
    d->eof = d->bof = false;
    d->resetPending();
    return;  // nobody is told while controls are disabled
  }
  d->sync();
  int row = pos;
  if (d->index) row = d->insertIntoOrder(pos);
  d->current = row;
  d->state = TableState::Browse;
  d->eof = d->bof = false;
  d->resetPending();
  d->notify([row](RecordTableObserver* o) { o->RecordInserted(row); });
  d->notifyCurrent();
}

void RecordTable::Cancel() {
  if (!d->pendingActive()) return;
  d->state = TableState::Browse;
  d->resetPending();
}

void RecordTable::Delete() {
  d->sync();
  d->requireOpen();
  if (d->state == TableState::Insert) {
    Cancel();
    return;
  }
  Cancel();
  if (!d->validRow(d->current)) return;
  const int row = d->current;
  const int pos = d->posOfRow(row);
  QByteArray before;
  if (d->journal) before = d->storedBytes(d->records[size_t(pos)]);
  d->retire(d->records[size_t(pos)]);
  d->records.erase(d->records.begin() + pos);
  if (d->index) {
    d->order.erase(d->order.begin() + row);
    // Later records move down one position: with order 2, 0, 1, deleting row 1 (position 0) leaves
    // 2, 1, which becomes 1, 0.
    for (int32_t& p : d->order)
      if (p > pos) --p;
  }
  d->current = std::min(row, d->count() - 1);
  if (d->count() == 0) d->eof = d->bof = true;
  d->compactIfWorthwhile();
  if (d->journal) d->journal->Removed(pos, before);
  d->notify([row](RecordTableObserver* o) { o->RecordRemoved(row); });
  d->notifyCurrent();
}

// Keeps the first count records in natural order, which under an index need not be the first rows
// shown.
void RecordTable::Truncate(int count) {
  d->sync();
  if (!d->open) return;
  Cancel();
  count = std::max(count, 0);
  if (count >= d->count()) return;
  if (count == 0) {
    Clear();
    return;
  }
  if (d->journal) {
    // The argument is evaluated first, so the table is already cut and its observers told when the
    // journal receives the records.
    d->journal->Detached(count, DetachFrom(count));
    return;
  }
  const int currentPos = d->validRow(d->current) ? d->posOfRow(d->current) : -1;
  for (size_t pos = size_t(count); pos < d->records.size(); ++pos) d->retire(d->records[pos]);
  d->records.resize(size_t(count));
  if (d->index) {
    // Taking entries out leaves the rest sorted, so no new sort is needed.
    d->order.erase(
        std::remove_if(d->order.begin(), d->order.end(), [count](int32_t p) { return p >= count; }),
        d->order.end());
  }
  if (currentPos >= 0 && currentPos < count)
    d->current = d->rowOfPos(currentPos);
  else
    d->current = d->count() - 1;
  d->compactIfWorthwhile();
  d->notifyReset();
}

void RecordTable::Reserve(int count) {
  if (count > 0) d->records.reserve(d->records.size() + size_t(count));
}

void RecordTable::Clear() {
  if (!d->open) return;
  Cancel();
  if (d->journal && d->count() > 0) {
    d->journal->Detached(0, DetachFrom(0));
    return;
  }
  d->dropRecords();
  d->notifyReset();
}

// --- values ---

bool RecordTable::IsNull(int field) const {
  if (!d->pendingActive()) d->sync();  // a pending record needs no order
  if (!d->validField(field)) return true;
  if (d->pendingActive()) return d->pending[size_t(field)].null;
  const char* block = d->currentBlock();
  return block == nullptr || Impl::blockNull(block, field);
}

QByteArray RecordTable::AsText(int field) const {
  if (!d->pendingActive()) d->sync();  // a pending record needs no order
  if (!d->validField(field)) return {};
  if (d->pendingActive()) {
    const Impl::Value& v = d->pending[size_t(field)];
    if (v.null) return {};
    switch (d->types[size_t(field)]) {
      case FieldType::Text:
        return v.text;
      case FieldType::Currency:
        return Currency::FromRaw(v.number).ToText();
      case FieldType::Integer:
        return QByteArray::number(qlonglong(v.number));
    }
    return {};
  }
  return TextAt(d->current, field);
}

Currency RecordTable::AsCurrency(int field) const {
  if (!d->pendingActive()) d->sync();  // a pending record needs no order
  if (!d->validField(field)) return {};
  switch (d->types[size_t(field)]) {
    case FieldType::Currency:
      if (d->pendingActive()) {
        const Impl::Value& v = d->pending[size_t(field)];
        return v.null ? Currency() : Currency::FromRaw(v.number);
      }
      return CurrencyAt(d->current, field);
    case FieldType::Integer:
      return Currency::FromUnits(AsInteger(field));
    case FieldType::Text: {
      const QByteArray text = AsText(field);
      return text.isEmpty() ? Currency() : parseCurrency(text);
    }
  }
  return {};
}

// Amounts are rounded to whole units with halves away from zero and held to the 32-bit range; text
// must be a whole number or empty, else ConversionError is thrown.
int32_t RecordTable::AsInteger(int field) const {
  if (!d->pendingActive()) d->sync();  // a pending record needs no order
  if (!d->validField(field)) return 0;
  switch (d->types[size_t(field)]) {
    case FieldType::Integer:
      if (d->pendingActive()) {
        const Impl::Value& v = d->pending[size_t(field)];
        return v.null ? 0 : int32_t(v.number);
      }
      return IntegerAt(d->current, field);
    case FieldType::Currency:
      return currencyToInteger(AsCurrency(field));
    case FieldType::Text: {
      const QByteArray text = AsText(field);
      return text.isEmpty() ? 0 : parseInteger(text);
    }
  }
  return 0;
}

// An empty text in a text field is a value, not null; in the number fields it means null.
void RecordTable::SetAsText(int field, const QByteArray& text) {
  d->requirePending(field);
  Impl::Value& v = d->pending[size_t(field)];
  switch (d->types[size_t(field)]) {
    case FieldType::Text:
      v.text = CutToWidth(text, d->sizes[size_t(field)]);
      v.null = false;
      return;
    case FieldType::Currency:
    case FieldType::Integer:
      if (text.isEmpty()) {
        SetNull(field);
        return;
      }
      // Parsing throws before anything is assigned, so bad input leaves the old pending value in
      // place.
      v.number = d->types[size_t(field)] == FieldType::Currency ? parseCurrency(text).raw()
                                                                : parseInteger(text);
      v.null = false;
      return;
  }
}

void RecordTable::SetAsCurrency(int field, Currency value) {
  d->requirePending(field);
  Impl::Value& v = d->pending[size_t(field)];
  switch (d->types[size_t(field)]) {
    case FieldType::Text:
      SetAsText(field, value.ToText());
      return;
    case FieldType::Currency:
      v.number = value.raw();
      break;
    case FieldType::Integer:
      v.number = currencyToInteger(value);
      break;
  }
  v.null = false;
}

void RecordTable::SetAsInteger(int field, int32_t value) {
  d->requirePending(field);
  Impl::Value& v = d->pending[size_t(field)];
  switch (d->types[size_t(field)]) {
    case FieldType::Text:
      SetAsText(field, QByteArray::number(value));
      return;
    case FieldType::Currency:
      v.number = Currency::FromUnits(value).raw();
      break;
    case FieldType::Integer:
      v.number = value;
      break;
  }
  v.null = false;
}

void RecordTable::SetNull(int field) {
  d->requirePending(field);
  Impl::Value& v = d->pending[size_t(field)];
  v.null = true;
  v.number = 0;
  v.text = QByteArray();
}

bool RecordTable::IsNullAt(int row, int field) const { return !d->valueBlock(row, field); }

// Reads the stored record even while that row is being edited; AsText is the one that sees pending
// values.
QByteArray RecordTable::TextAt(int row, int field) const {
  const char* block = d->valueBlock(row, field);
  if (!block) return {};
  switch (d->types[size_t(field)]) {
    case FieldType::Text: {
      const char* p;
      size_t n;
      d->blockText(block, field, &p, &n);
      return QByteArray(p, qsizetype(n));
    }
    case FieldType::Currency:
      return Currency::FromRaw(d->blockNumber(block, field)).ToText();
    case FieldType::Integer:
      return QByteArray::number(qlonglong(d->blockNumber(block, field)));
  }
  return {};
}

void RecordTable::AppendTextAt(int row, int field, QByteArray& out) const {
  const char* block = d->valueBlock(row, field);
  if (!block) return;
  if (d->types[size_t(field)] != FieldType::Text) {
    out += TextAt(row, field);
    return;
  }
  const char* p;
  size_t n;
  d->blockText(block, field, &p, &n);
  out.append(p, qsizetype(n));
}

void RecordTable::TextViewsAt(int row, std::vector<QByteArrayView>& views) const {
  d->sync();
  // Only grows, so one vector can be reused from row to row; entries of number fields are left as
  // they were.
  if (views.size() < d->fields.size()) views.resize(d->fields.size());
  if (!d->validRow(row)) {
    for (const int f : d->textFields) views[size_t(f)] = {};
    return;
  }
  d->textViews(d->blockOfRow(row), views.data());
}

Currency RecordTable::CurrencyAt(int row, int field) const {
  const char* block = d->valueBlock(row, field);
  if (!block) return {};
  switch (d->types[size_t(field)]) {
    case FieldType::Currency:
      return Currency::FromRaw(d->blockNumber(block, field));
    case FieldType::Integer:
      return Currency::FromUnits(d->blockNumber(block, field));
    case FieldType::Text: {
      const QByteArray text = TextAt(row, field);
      return text.isEmpty() ? Currency() : parseCurrency(text);
    }
  }
  return {};
}

int32_t RecordTable::IntegerAt(int row, int field) const {
  const char* block = d->valueBlock(row, field);
  if (!block) return 0;
  switch (d->types[size_t(field)]) {
    case FieldType::Integer:
      return int32_t(d->blockNumber(block, field));
    case FieldType::Currency:
      return currencyToInteger(Currency::FromRaw(d->blockNumber(block, field)));
    case FieldType::Text: {
      const QByteArray text = TextAt(row, field);
      return text.isEmpty() ? 0 : parseInteger(text);
    }
  }
  return 0;
}

QString RecordTable::DisplayTextAt(int row, int field) const {
  const char* block = d->valueBlock(row, field);
  if (!block) return {};
  switch (d->types[size_t(field)]) {
    case FieldType::Text:
      return FromGbk(TextAt(row, field));
    case FieldType::Currency: {
      const Currency c = Currency::FromRaw(d->blockNumber(block, field));
      if (d->fields[size_t(field)].displayFormat == QLatin1String("#,##0.00")) return c.ToDisplay();
      return QString::fromLatin1(c.ToText());
    }
    case FieldType::Integer:
      return QString::number(d->blockNumber(block, field));
  }
  return {};
}

void RecordTable::AppendCopyOf(const RecordTable& source, int row,
                               const std::vector<int>& sourceFields) {
  Append();
  // Between tables of one layout, field for field, the stored record is already the copy.
  if (&source != this && d->sameLayout(*source.d, sourceFields) && source.d->validRow(row)) {
    // blockOfRow reads order directly, so waiting records of the source must be merged first.
    source.d->sync();
    const char* block = source.d->blockOfRow(row);
    d->records.push_back(nullptr);
    // The null block belongs to one table; the source's address would point into the wrong arena.
    d->records.back() = block == source.d->nullBlock ? d->sharedNullBlock() : d->copyBlock(block);
    postAppended();
    return;
  }
  // Fields beyond the shorter list stay null, as do those mapped to a negative index. A row the
  // source lacks reads as null throughout and appends an all-null record.
  const int fields = std::min(FieldCount(), int(sourceFields.size()));
  for (int f = 0; f < fields; ++f) {
    const int from = sourceFields[size_t(f)];
    if (from < 0 || source.IsNullAt(row, from)) continue;
    switch (Field(f).type) {
      case FieldType::Text:
        SetAsText(f, source.TextAt(row, from));
        break;
      case FieldType::Currency:
        SetAsCurrency(f, source.CurrencyAt(row, from));
        break;
      case FieldType::Integer:
        SetAsInteger(f, source.IntegerAt(row, from));
        break;
    }
  }
  Post();
}

void RecordTable::AppendCopiesOf(const RecordTable& source, const std::vector<int>& rows,
                                 const std::vector<int>& sourceFields) {
  // Rows in any order are scattered over memory: each asks for a later one's record ahead.
  constexpr size_t kAhead = 8;
  const bool prefetch = &source != this && d->sameLayout(*source.d, sourceFields);
  if (prefetch) source.d->sync();
  for (size_t i = 0; i < rows.size(); ++i) {
    // Row i asks for the record of row i + 8, so the last eight ask for nothing. This is only a
    // hint to the processor and does not alter the result.
    if (prefetch && i + kAhead < rows.size() && source.d->validRow(rows[i + kAhead]))
      __builtin_prefetch(source.d->blockOfRow(rows[i + kAhead]));
    AppendCopyOf(source, rows[i], sourceFields);
  }
}

void RecordTable::AppendAllOf(const RecordTable& source) {
  std::vector<int> same(size_t(source.FieldCount()));
  for (int f = 0; f < source.FieldCount(); ++f) same[size_t(f)] = f;
  // Counted before the loop, so it ends even when source is this table. Rows come in the source's
  // shown order.
  const int count = source.RecordCount();
  for (int row = 0; row < count; ++row) AppendCopyOf(source, row, same);
}

// --- index ---

void RecordTable::SetIndex(const IndexDef& index) {
  d->requireOpen();
  if (index.keys.size() > 2) throw OrdalError(QStringLiteral("An index holds at most two fields"));
  for (const IndexKey& key : index.keys)
    if (!d->validField(key.field))
      throw OrdalError(QStringLiteral("Field index %1 out of range").arg(key.field));
  if (d->pendingActive()) Post();
  // Taken as a position, because the row of the same record changes with the sort.
  const int currentPos = d->currentPos();
  d->index = index;
  d->buildOrder();
  if (currentPos >= 0) d->current = d->rowOfPos(currentPos);
  d->notifyReset();
}

void RecordTable::ClearIndex() {
  if (!d->index) return;
  if (d->pendingActive()) Post();
  const int currentPos = d->currentPos();
  d->index.reset();
  d->order.clear();
  d->order.shrink_to_fit();
  if (currentPos >= 0) d->current = currentPos;
  d->notifyReset();
}

std::optional<IndexDef> RecordTable::CurrentIndex() const { return d->index; }

RecordTable::Order RecordTable::CurrentOrder() const {
  d->sync();
  Order order;
  order.index = d->index;
  if (d->index) order.rows = d->order;
  return order;
}

void RecordTable::SetOrder(const Order& order) {
  if (!order.index) return ClearIndex();
  if (order.rows.size() != d->records.size()) return SetIndex(*order.index);
  d->requireOpen();
  if (d->pendingActive()) Post();
  const int currentPos = d->currentPos();
  d->index = order.index;
  d->order = order.rows;
  if (currentPos >= 0) d->current = d->rowOfPos(currentPos);
  d->notifyReset();
}

// --- search ---

int RecordTable::Find(const std::vector<Condition>& conditions, int fromRow) const {
  d->sync();
  struct Prepared {
    int field;
    CompareOp op;
    bool isText;
    int64_t number;
    QByteArray text;
  };
  // Values are parsed once, before the scan, so a bad number or field throws even if no record
  // would be looked at.
  std::vector<Prepared> prepared;
  prepared.reserve(conditions.size());
  for (const Condition& c : conditions) {
    if (!d->validField(c.field))
      throw OrdalError(QStringLiteral("Field index %1 out of range").arg(c.field));
    Prepared p{c.field, c.op, false, 0, {}};
    switch (d->types[size_t(c.field)]) {
      case FieldType::Text:
        p.isText = true;
        p.text = c.value;
        break;
      case FieldType::Currency:
        p.number = parseCurrency(c.value).raw();
        break;
      case FieldType::Integer:
        p.number = parseInteger(c.value);
        break;
    }
    prepared.push_back(std::move(p));
  }
  // A row matches when all conditions hold, so an empty list matches the first row looked at. Null
  // fields compare as zero or empty text: Equal with amount 0 also finds null amounts.
  for (int row = std::max(fromRow, 0); row < d->count(); ++row) {
    const char* block = d->blockOfRow(row);
    bool all = true;
    for (const Prepared& p : prepared) {
      int cmp;
      if (p.isText) {
        const char* data;
        size_t size;
        d->blockText(block, p.field, &data, &size);
        cmp = compareBytes(data, size, p.text.constData(), size_t(p.text.size()));
      } else {
        cmp = compareNumbers(d->blockNumber(block, p.field), p.number);
      }
      if (!holds(p.op, cmp)) {
        all = false;
        break;
      }
    }
    if (all) return row;
  }
  return -1;
}

// --- stored records ---

int RecordTable::NaturalPosition(int row) const {
  d->sync();
  return d->validRow(row) ? d->posOfRow(row) : -1;
}

int RecordTable::RowOfNaturalPosition(int pos) const {
  d->sync();
  if (pos < 0 || pos >= d->count()) return -1;
  return d->rowOfPos(pos);
}

QByteArray RecordTable::StoredRecord(int pos) const {
  // Positions do not depend on the order, so no sync() is needed. Out of range gives an empty
  // array, which copyStored would refuse.
  if (pos < 0 || pos >= d->count()) return {};
  return d->storedBytes(d->records[size_t(pos)]);
}

void RecordTable::InsertStored(int pos, const QByteArray& stored) {
  d->requireOpen();
  Cancel();
  d->sync();
  pos = std::clamp(pos, 0, d->count());
  // Copied before anything moves, so a record that copyStored refuses leaves records and order as
  // they were.
  const char* block = d->copyStored(stored);
  d->records.insert(d->records.begin() + pos, block);
  int row = pos;
  if (d->index) {
    // Shifted before the search, as compareStored looks positions up in the already longer
    // records: order 1, 0 with a record put at 1 becomes 2, 0, then 1 finds its place.
    for (int32_t& p : d->order)
      if (p >= pos) ++p;
    row = d->insertIntoOrder(pos);
  }
  d->current = row;
  d->eof = d->bof = false;
  d->notify([row](RecordTableObserver* o) { o->RecordInserted(row); });
  d->notifyCurrent();
}

// Unlike Post, this tells the journal nothing; undo and redo of an edit go through here.
void RecordTable::ReplaceStored(int pos, const QByteArray& stored) {
  d->requireOpen();
  Cancel();
  d->sync();
  if (pos < 0 || pos >= d->count()) return;
  const int oldRow = d->rowOfPos(pos);
  const char* old = d->records[size_t(pos)];
  d->records[size_t(pos)] = d->copyStored(stored);
  d->retire(old);
  d->eof = d->bof = false;
  d->placeReplaced(pos, oldRow);
}

void RecordTable::RemoveStored(int pos) {
  d->requireOpen();
  Cancel();
  d->sync();
  if (pos < 0 || pos >= d->count()) return;
  // Delete reports to the journal, but a removal made here is a replayed change and not a new one,
  // so the journal is set aside for the call.
  RecordTableJournal* journal = d->journal;
  d->journal = nullptr;
  d->current = d->rowOfPos(pos);
  Delete();
  d->journal = journal;
}

RecordTable::Detached RecordTable::DetachFrom(int pos) {
  Detached out;
  if (!d->open) return out;
  Cancel();
  d->sync();
  pos = std::clamp(pos, 0, d->count());
  if (pos == d->count()) return out;
  Detached::Store& s = *out.s;
  // The whole table moves by swaps, with no block copied. Index and order go along so that Attach
  // can bring the sort back too.
  if (pos == 0) {
    s.arena.Swap(d->arena);
    s.records.swap(d->records);
    s.nullBlock = d->nullBlock;
    s.liveBytes = d->liveBytes;
    s.deadBytes = d->deadBytes;
    s.index = d->index;
    s.order.swap(d->order);
    // Run after the swaps, so it clears only what came over from the empty store and resets the
    // counters and cursor.
    d->dropRecords();
    d->notifyReset();
    return out;
  }
  const int currentPos = d->validRow(d->current) ? d->posOfRow(d->current) : -1;
  // A tail shares its arena with the records that stay, so its blocks are copied out and the
  // originals retired. A shared null block becomes an ordinary copy here, which is why the store's
  // nullBlock stays unset and its liveBytes counts it.
  s.records.reserve(d->records.size() - size_t(pos));
  for (size_t p = size_t(pos); p < d->records.size(); ++p) {
    const char* block = d->records[p];
    const size_t size = d->blockSize(block);
    char* copy = s.arena.Allocate(size);
    std::memcpy(copy, block, size);
    s.records.push_back(copy);
    s.liveBytes += size;
    d->retire(block);
  }
  d->records.resize(size_t(pos));
  if (d->index)
    d->order.erase(
        std::remove_if(d->order.begin(), d->order.end(), [pos](int32_t p) { return p >= pos; }),
        d->order.end());
  d->current = currentPos >= 0 && currentPos < pos ? d->rowOfPos(currentPos) : d->count() - 1;
  d->compactIfWorthwhile();
  d->notifyReset();
  return out;
}

// The records go to the end of the natural order and must come from a table of this layout, as
// their blocks are taken as they are.
void RecordTable::Attach(Detached&& records) {
  d->requireOpen();
  if (!records.s || records.s->records.empty()) return;
  Cancel();
  d->sync();
  Detached::Store& s = *records.s;
  const int first = d->count();
  if (first == 0) {
    // An empty table takes the arena itself; its own, with any leftover null block, goes into the
    // store and ends with it.
    d->arena.Swap(s.arena);
    d->records.swap(s.records);
    d->nullBlock = s.nullBlock;
    d->liveBytes = s.liveBytes;
    d->deadBytes = s.deadBytes;
    if (d->index) {
      // A saved order fits only the same index and record count; otherwise the records are sorted
      // anew.
      if (s.index && sameIndex(*d->index, *s.index) && s.order.size() == d->records.size())
        d->order.swap(s.order);
      else
        d->buildOrder();
    }
  } else {
    d->records.reserve(d->records.size() + s.records.size());
    for (const char* block : s.records) {
      if (block == s.nullBlock) {
        d->records.push_back(d->sharedNullBlock());
        continue;
      }
      const size_t size = d->blockSize(block);
      char* copy = d->arena.Allocate(size);
      std::memcpy(copy, block, size);
      d->liveBytes += size;
      d->records.push_back(copy);
    }
    if (d->index) {
      // Uses the lazy path at once: the new positions are merged in one go, and stalePos names the
      // first attached record as the current one.
      for (int p = first; p < d->count(); ++p) d->unplaced.push_back(p);
      d->stale = true;
      d->stalePos = first;
      d->sync();
    }
  }
  records = Detached();
  d->current = d->rowOfPos(first);
  d->eof = d->bof = false;
  d->notifyReset();
  d->notifyCurrent();
}

void RecordTable::SetJournal(RecordTableJournal* journal) { d->journal = journal; }

RecordTableJournal* RecordTable::Journal() const { return d->journal; }

// --- observers and display controls ---

void RecordTable::AddObserver(RecordTableObserver* observer) {
  // Null and repeated observers are ignored, so an observer gets an event only once.
  if (observer &&
      std::find(d->observers.begin(), d->observers.end(), observer) == d->observers.end())
    d->observers.push_back(observer);
}

void RecordTable::RemoveObserver(RecordTableObserver* observer) {
  d->observers.erase(std::remove(d->observers.begin(), d->observers.end(), observer),
                     d->observers.end());
}

void RecordTable::DisableControls() { ++d->disabled; }

void RecordTable::EnableControls() {
  // An extra call is ignored, so the count cannot go below zero. Calls nest, and only the
  // outermost one sends the reset, whether or not anything changed.
  if (d->disabled == 0) return;
  if (--d->disabled == 0) d->notifyReset();
}

bool RecordTable::ControlsDisabled() const { return d->disabled > 0; }

}  // namespace ordal
