// The xlsx reader on arbitrary worksheet, shared-string and style XML (three parts separated by
// marker lines), packed with a fixed workbook into a valid zip, so that every mutation reaches
// the XML rather than the zip structure.
#include <zip.h>

#include "fuzz_sheet_support.h"
#include "fuzz_support.h"
#include "porting/xlsx_reader.h"

namespace {

using namespace ordal;

// The part names here match the entry names pack() gives to add(), apart from the leading slash:
// /xl/styles.xml is the entry xl/styles.xml. Rename both together.
const char kContentTypes[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/><Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/><Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/></Types>)";
// The target is relative to the package root and leads a reader to the workbook part.
const char kRootRels[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)";
// The only sheet carries the id rId1, which kWorkbookRels resolves to the worksheet under test.
const char kWorkbook[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>)";
// Targets are relative to xl/, the folder of the workbook part, so worksheets/sheet1.xml means the
// entry xl/worksheets/sheet1.xml.
const char kWorkbookRels[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/><Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/></Relationships>)";

// Takes the bytes by reference, since the caller has to own them past this call; a temporary as
// argument would be gone before libzip reads it.
void add(zip_t* archive, const char* name, const QByteArray& bytes) {
  // The archive copies nothing: the bytes live until zip_close.
  zip_source_t* source =
      zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
  if (!source) std::abort();
  // On success the archive owns the source, which is why nothing here frees it.
  const zip_int64_t index = zip_file_add(archive, name, source, ZIP_FL_OVERWRITE);
  if (index < 0) std::abort();
  // Stored entries skip deflate, so the fuzzed XML lies in the zip byte for byte.
  zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0);
}

// Builds the zip in memory. The parts are taken by position (worksheet, shared strings, styles),
// so the list needs at least three entries; an empty part still becomes an entry.
QByteArray pack(const QList<QByteArray>& parts) {
  zip_error_t error;
  zip_error_init(&error);
  // A growable memory source, empty at first; libzip writes the finished archive into it.
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (!buffer) std::abort();
  zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
  if (!archive) std::abort();
  // zip_close drops the archive's reference to the buffer. This extra one keeps the buffer alive
  // to be read back below.
  zip_source_keep(buffer);
  // Named copies that last until the end of the function, as add() requires.
  const QByteArray fixed[] = {kContentTypes, kRootRels, kWorkbook, kWorkbookRels};
  add(archive, "[Content_Types].xml", fixed[0]);
  add(archive, "_rels/.rels", fixed[1]);
  add(archive, "xl/workbook.xml", fixed[2]);
  add(archive, "xl/_rels/workbook.xml.rels", fixed[3]);
  add(archive, "xl/worksheets/sheet1.xml", parts[0]);
  add(archive, "xl/sharedStrings.xml", parts[1]);
  add(archive, "xl/styles.xml", parts[2]);
  // Only here does libzip read the added bytes and write the zip; success also frees the archive
  // handle.
  if (zip_close(archive) < 0) std::abort();
  QByteArray bytes;
  if (zip_source_open(buffer) < 0) std::abort();
  char chunk[65536];
  // Zero at the end of the data and a negative value on an error both end the loop. An archive of
  // 70000 bytes comes as 65536, then 4464.
  for (zip_int64_t n; (n = zip_source_read(buffer, chunk, sizeof chunk)) > 0;)
    bytes.append(chunk, qsizetype(n));
  zip_source_close(buffer);
  // Gives back the reference taken with zip_source_keep.
  zip_source_free(buffer);
  zip_error_fini(&error);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  ordal::fuzz::Setup(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ordal::fuzz::ForgetLastRun();
  const QByteArray workbook = pack(ordal::fuzz::SplitParts(data, size, 3));
  fuzz::CheckSheet([&] { return ReadXlsxSheet(workbook, QStringLiteral("fuzz.xlsx")); });
  return 0;
}
