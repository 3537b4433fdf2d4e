/*
 * Reads one worksheet from a BIFF8 stream in two steps whose order matters. The globals at
 * position 0 yield the shared texts, the date system, the date flag of each cell format and the
 * sheet list; the cells are then read from the offset in the chosen sheet's entry and interpreted
 * with that state. Both steps feed one builder, which fills the returned sheet. Malformed data
 * throws Biff8Damage, turned into a DamagedDataError in one place, while old formats, protection
 * and an unknown sheet name raise OrdalError directly.
 */
#include "porting/biff8_workbook.h"

#include <QHash>

#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "porting/biff8_damage.h"
#include "porting/biff8_reader.h"
#include "porting/biff8_records.h"
#include "porting/excel_cell.h"
#include "porting/excel_date_formats.h"
#include "porting/excel_sheet_builder.h"
#include "porting/excel_workbook.h"
#include "text/damaged_data_error.h"
#include "text/ordal_error.h"

namespace ordal {

namespace {

namespace rec {
constexpr uint16_t kBof = 0x0809, kEof = 0x000A, kFilePass = 0x002F, kDateMode = 0x0022,
                   kFormat = 0x041E, kXf = 0x00E0, kSst = 0x00FC, kBoundSheet = 0x0085,
                   kLabelSst = 0x00FD, kLabel = 0x0204, kRString = 0x00D6, kNumber = 0x0203,
                   kRk = 0x027E, kMulRk = 0x00BD, kBoolErr = 0x0205, kFormula = 0x0006,
                   kString = 0x0207, kShrFmla = 0x04BC, kArray = 0x0221, kTable = 0x0236,
                   kContinue = 0x003C;
// Beginnings of the older formats' substreams (BIFF2, BIFF3, BIFF4).
constexpr uint16_t kOldBof[] = {0x0009, 0x0209, 0x0409};
}  // namespace rec

constexpr uint16_t kBiff8 = 0x0600;
constexpr uint16_t kGlobals = 0x0005, kWorksheet = 0x0010;

uint16_t u16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t u32(const uint8_t* p) { return u16(p) | uint32_t(u16(p + 2)) << 16; }

// Unpacks a 32-bit RK number. Bit 1 marks a signed 30-bit integer, otherwise the upper 30 bits are
// the top of a double whose other bits are zero; bit 0 asks for division by 100. So 0x0000C0E7 is
// 12345 with both bits set, giving 123.45, and 0x3FF00000 gives 1.0.
double rkValue(uint32_t rk) {
  double value;
  if (rk & 0x02) {
    value = double(int32_t(rk) >> 2);
  } else {
    const uint64_t bits = uint64_t(rk & 0xFFFFFFFCu) << 32;
    std::memcpy(&value, &bits, sizeof value);
  }
  return (rk & 0x01) ? value / 100 : value;
}

struct ErrorCode {
  uint8_t code;
  const char* text;
};

const ErrorCode kErrorCodes[] = {{0x00, "#NULL!"}, {0x07, "#DIV/0!"},      {0x0F, "#VALUE!"},
                                 {0x17, "#REF!"},  {0x1D, "#NAME?"},       {0x24, "#NUM!"},
                                 {0x2A, "#N/A"},   {0x2B, "#GETTING_DATA"}};

// Gives nullopt for a code outside the table, which addError treats as damage.
std::optional<QString> errorText(uint8_t code) {
  for (const ErrorCode& e : kErrorCodes)
    if (e.code == code) return QString::fromLatin1(e.text);
  return std::nullopt;
}

struct SheetEntry {
  QString name;
  uint32_t offset = 0;
  uint8_t kind = 0;  // 0 worksheet (or dialog sheet), 1 macro sheet, 2 chart, 6 module
};

// Holds what the globals tell until the cells need it, so ReadGlobals must run before ReadCells.
// It keeps a reference to the caller's sheet and a view of the stream, and both must outlive it.
class Biff8SheetReader {
 public:
  Biff8SheetReader(QByteArrayView stream, const QString& fileName, const ExcelReadLimits& limits,
                   ExcelSheet& sheet)
      : records_(stream), fileName_(fileName), sheet_(sheet), builder_(sheet, fileName, limits) {}

  void ReadGlobals();
  const std::vector<SheetEntry>& Sheets() const { return sheets_; }
  void ReadCells(uint32_t offset);

 private:
  void readStrings(Biff8Reader& in);
  // A format index beyond those the globals listed counts as not a date, so the cell stays a plain
  // number.
  bool isDate(uint16_t xf) const { return xf < dateXfs_.size() && dateXfs_[xf] != 0; }
  // A cell's place from the first four bytes of its record.
  ExcelCell place(const uint8_t* p) const;
  void addNumber(ExcelCell cell, uint16_t xf, double value);
  void addError(ExcelCell cell, uint8_t code);

  Biff8Records records_;
  QString fileName_;
  ExcelSheet& sheet_;
  ExcelSheetBuilder builder_;
  std::vector<SheetEntry> sheets_;
  std::vector<uint8_t> dateXfs_;  // per cell format: shows a date
  // Text index of each error already met, so a sheet full of the same error adds its text only
  // once.
  QHash<uint8_t, int32_t> errorTexts_;
  bool date1904_ = false;
};

void Biff8SheetReader::ReadGlobals() {
  const Biff8Record bof = records_.At(0);
  // These substreams start with other record types, so they are told apart before the BIFF8 check,
  // which would report them as damaged.
  for (uint16_t old : rec::kOldBof)
    if (bof.type == old) throw OrdalError(OldWorkbookFormatMessage(fileName_));
  if (bof.type != rec::kBof || bof.size < 4) throw Biff8Damage{};
  const uint8_t* head = records_.Data(bof);
  // A lower version under the same BOF type, such as 0x0500, is an older workbook; any other
  // mismatch is damage.
  if (u16(head) < kBiff8 && u16(head + 2) == kGlobals)
    throw OrdalError(OldWorkbookFormatMessage(fileName_));
  if (u16(head) != kBiff8 || u16(head + 2) != kGlobals) throw Biff8Damage{};

  ExcelDateFormats formats;
  std::vector<uint16_t> xfFormats;
  // Ends only at EOF. A stream without one runs into At, which throws; each step moves at least
  // four bytes on, so the loop cannot stand still.
  for (qsizetype at = bof.End();;) {
    const Biff8Record r = records_.At(at);
    const uint8_t* d = records_.Data(r);
    switch (r.type) {
      case rec::kFilePass:
        // What follows FILEPASS is encrypted, so reading stops before it is taken for data.
        throw OrdalError(ProtectedWorkbookMessage(fileName_));
      case rec::kDateMode:
        if (r.size < 2) throw Biff8Damage{};
        date1904_ = u16(d) == 1;
        break;
      case rec::kFormat: {
        Biff8Reader in(records_, r, true);
        const uint16_t id = in.U16();
        formats.Define(id, in.UnicodeString());
        break;
      }
      case rec::kXf:
        if (r.size < 4) throw Biff8Damage{};
        // Cells name their format by a 16-bit index: no more can be reached.
        if (xfFormats.size() < 65536) xfFormats.push_back(u16(d + 2));
        break;
      case rec::kSst: {
        Biff8Reader in(records_, r, true);
        readStrings(in);
        break;
      }
      case rec::kBoundSheet: {
        // Field order matters here: offset, visibility, kind, then a name in the short form with
        // an 8-bit count.
        Biff8Reader in(records_, r, false);
        SheetEntry entry;
        entry.offset = in.U32();
        in.U8();  // visibility: a hidden first worksheet is still the first
        entry.kind = in.U8();
        entry.name = in.UnicodeString(true);
        sheets_.push_back(entry);
        break;
      }
      default:
        break;
    }
    if (r.type == rec::kEof) break;
    // CONTINUE records a reader has already taken in are met again here and fall to the default
    // case.
    at = r.End();
  }
  // Resolved after the loop, so a FORMAT record counts wherever it stands relative to the XF
  // records that use its id. The position in this list is the index that cells carry.
  dateXfs_.reserve(xfFormats.size());
  for (uint16_t id : xfFormats) dateXfs_.push_back(formats.IsDate(id) ? 1 : 0);
}

void Biff8SheetReader::readStrings(Biff8Reader& in) {
  in.U32();  // how often strings are used in all
  const uint32_t unique = in.U32();
  std::vector<QString> strings;
  // Stops at whichever comes first, the announced count or the end of the data, so a count that is
  // too high is not damage in itself. A string cut off in the middle still throws.
  for (uint32_t i = 0; i < unique && !in.AtEnd(); ++i) {
    QString text = in.UnicodeString();
    builder_.CountSharedText(text.size());
    strings.push_back(std::move(text));
  }
  builder_.SetSharedTexts(strings);
}

// Turns the zero-based row and column into one-based ones: bytes 00 00 02 00 give row 1, column 3.
// The row needs no check, since 16 bits cannot pass 65536.
ExcelCell Biff8SheetReader::place(const uint8_t* p) const {
  ExcelCell cell;
  cell.row = int32_t(u16(p)) + 1;
  cell.column = int32_t(u16(p + 2)) + 1;
  if (cell.column > kExcelMaxColumns) throw Biff8Damage{};
  return cell;
}

void Biff8SheetReader::addNumber(ExcelCell cell, uint16_t xf, double value) {
  if (!std::isfinite(value)) throw Biff8Damage{};  // no cell holds an infinity or a NaN
  cell.number = value;
  if (isDate(xf)) {
    // The number format alone makes a number a date; the stored value has no mark of its own. With
    // the 1904 system, serial 0 becomes 1462, which is 1 January 1904 in the 1900 system.
    cell.type = ExcelCell::Type::Date;
    // Serial days of the 1904 system count from 1 January 1904.
    if (date1904_) cell.number += 1462;
  }
  builder_.AddCell(cell);
}

void Biff8SheetReader::addError(ExcelCell cell, uint8_t code) {
  const std::optional<QString> text = errorText(code);
  if (!text) throw Biff8Damage{};
  auto it = errorTexts_.find(code);
  if (it == errorTexts_.end()) it = errorTexts_.insert(code, builder_.AddText(*text));
  cell.type = ExcelCell::Type::Error;
  cell.textIndex = *it;
  builder_.AddCell(cell);
}

// Walks the records of one worksheet from its BOF to the matching EOF and hands the builder each
// cell with a value. Record types it does not handle are passed over by their size.
void Biff8SheetReader::ReadCells(uint32_t offset) {
  const Biff8Record bof = records_.At(qsizetype(offset));
  if (bof.type != rec::kBof || bof.size < 4) throw Biff8Damage{};
  if (u16(records_.Data(bof) + 2) != kWorksheet) throw Biff8Damage{};
  // Taken before the cells add texts of their own, so that a LABELSST index can only reach texts
  // present once the globals were read.
  const int32_t shared = sheet_.TextCount();

  // A formula whose text result follows in a STRING record.
  std::optional<ExcelCell> pending;
  // Ends the wait for a text that did not come: the formula's cell is still added, marked as
  // having no value.
  auto settle = [&] {
    if (!pending) return;
    pending->type = ExcelCell::Type::FormulaWithoutValue;
    builder_.AddCell(*pending);
    pending.reset();
  };
  int depth = 0;  // inside a chart's substream within the sheet
  for (qsizetype at = bof.End();;) {
    const Biff8Record r = records_.At(at);
    at = r.End();
    const uint8_t* d = records_.Data(r);
    if (r.type == rec::kBof) {
      ++depth;
      continue;
    }
    if (r.type == rec::kEof) {
      // A nested BOF raises depth to 1 and its EOF brings it back to 0; an EOF met at 0 closes the
      // sheet itself.
      if (depth-- == 0) break;
      continue;
    }
    if (depth > 0) continue;
    // Shared-formula, array and table records may stand between a formula and its STRING, so they
    // keep the cell waiting.
    if (pending && r.type != rec::kString && r.type != rec::kShrFmla && r.type != rec::kArray &&
        r.type != rec::kTable && r.type != rec::kContinue)
      settle();
    switch (r.type) {
      case rec::kLabelSst: {
        if (r.size < 10) throw Biff8Damage{};
        const uint32_t index = u32(d + 6);
        // Checked while still unsigned, so the conversion to int32_t below cannot turn a huge
        // index negative.
        if (index >= uint32_t(shared)) throw Biff8Damage{};
        ExcelCell cell = place(d);
        cell.type = ExcelCell::Type::Text;
        cell.textIndex = int32_t(index);
        builder_.AddCell(cell);
        break;
      }
      case rec::kLabel:
      case rec::kRString: {
        Biff8Reader in(records_, r, true);
        // Moves past the CONTINUE records the reader took in, so the loop goes on behind them.
        at = in.Next();
        in.Skip(6);
        ExcelCell cell = place(d);
        const QString text = in.UnicodeString();
        // An empty text adds no cell, the same as for formulas with an empty result.
        if (text.isEmpty()) break;
        cell.type = ExcelCell::Type::Text;
        cell.textIndex = builder_.AddText(text);
        builder_.AddCell(cell);
        break;
      }
      case rec::kNumber: {
        if (r.size < 14) throw Biff8Damage{};
        Biff8Reader in(records_, r, false);
        in.Skip(6);
        addNumber(place(d), u16(d + 4), in.F64());
        break;
      }
      case rec::kRk:
        if (r.size < 10) throw Biff8Damage{};
        addNumber(place(d), u16(d + 4), rkValue(u32(d + 6)));
        break;
      case rec::kMulRk: {
        // Row, first column and last column take 6 bytes and each cell 6 more: 18 bytes hold two
        // cells.
        if (r.size < 12 || (r.size - 6) % 6 != 0) throw Biff8Damage{};
        const int count = (r.size - 6) / 6;
        const uint16_t first = u16(d + 2);
        // The last column, stored at the end, must agree with the count: first column 3 and two
        // cells require 4.
        if (u16(d + r.size - 2) != first + count - 1) throw Biff8Damage{};
        for (int i = 0; i < count; ++i) {
          const uint8_t* item = d + 4 + 6 * size_t(i);
          ExcelCell cell = place(d);
          // place gives the first cell's column, so each further cell sets its own and is checked
          // against the limit again.
          cell.column = int32_t(first) + i + 1;
          if (cell.column > kExcelMaxColumns) throw Biff8Damage{};
          addNumber(cell, u16(item), rkValue(u32(item + 2)));
        }
        break;
      }
      case rec::kBoolErr: {
        if (r.size < 8) throw Biff8Damage{};
        ExcelCell cell = place(d);
        // Byte 7 tells an error from a boolean; byte 6 is then the error code or the truth value.
        if (d[7] != 0) {
          addError(cell, d[6]);
        } else {
          cell.type = ExcelCell::Type::Boolean;
          cell.number = d[6] != 0 ? 1 : 0;
          builder_.AddCell(cell);
        }
        break;
      }
      case rec::kFormula: {
        if (r.size < 20) throw Biff8Damage{};
        ExcelCell cell = place(d);
        // Eight bytes of result: a double, unless the last two are both 0xFF. Then byte 0 gives
        // the kind and byte 2 the boolean or error code. A finite double cannot end in FF FF, so
        // the two forms do not collide.
        const uint8_t* value = d + 6;
        // A formula set to be calculated again on opening still carries its last result.
        if (value[6] != 0xFF || value[7] != 0xFF) {
          Biff8Reader in(records_, r, false);
          in.Skip(6);
          addNumber(cell, u16(d + 4), in.F64());
          break;
        }
        switch (value[0]) {
          case 0:  // a text, in the STRING record that follows
            // Held back until its text is read, since the builder is given complete cells.
            pending = cell;
            break;
          case 1:
            cell.type = ExcelCell::Type::Boolean;
            cell.number = value[2] != 0 ? 1 : 0;
            builder_.AddCell(cell);
            break;
          case 2:
            addError(cell, value[2]);
            break;
          case 3:  // an empty text: shown as an empty cell
            break;
          default:
            throw Biff8Damage{};
        }
        break;
      }
      case rec::kString: {
        Biff8Reader in(records_, r, true);
        at = in.Next();
        // A STRING with no formula waiting belongs to no cell and is passed over, continuations
        // included.
        if (!pending) break;
        const QString text = in.UnicodeString();
        ExcelCell cell = *pending;
        pending.reset();
        if (text.isEmpty()) break;
        cell.type = ExcelCell::Type::Text;
        cell.textIndex = builder_.AddText(text);
        builder_.AddCell(cell);
        break;
      }
      default:
        break;
    }
  }
  // A formula at the very end of the sheet may still be waiting, so it is settled before the
  // builder finishes.
  settle();
  builder_.Finish();
}

}  // namespace

ExcelSheet ReadBiff8Sheet(QByteArrayView stream, const QString& fileName, const QString& sheetName,
                          const ExcelReadLimits& limits) {
  // Declared outside the try block so that it outlives the reader, which fills it by reference.
  ExcelSheet sheet;
  try {
    Biff8SheetReader reader(stream, fileName, limits, sheet);
    reader.ReadGlobals();
    const SheetEntry* chosen = nullptr;
    for (const SheetEntry& entry : reader.Sheets()) {
      // Charts, macro sheets and modules are passed over even when their name matches. Without a
      // name the first worksheet wins; with one, the first match in any letter case.
      if (entry.kind != 0) continue;
      if (!sheetName.isEmpty() && entry.name.compare(sheetName, Qt::CaseInsensitive) != 0) continue;
      chosen = &entry;
      break;
    }
    if (!chosen) {
      if (!sheetName.isEmpty())
        throw OrdalError(QStringLiteral("文件 %1 中没有工作表 %2.").arg(fileName, sheetName));
      // No worksheet at all, and none asked for by name, counts as a damaged workbook.
      throw Biff8Damage{};
    }
    sheet.Name = chosen->name;
    reader.ReadCells(chosen->offset);
  } catch (const Biff8Damage&) {
    throw DamagedDataError(DamagedWorkbookMessage(fileName));
  }
  return sheet;
}

}  // namespace ordal
