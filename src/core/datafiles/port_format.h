#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "datafiles/port_command.h"
#include "datafiles/port_option.h"
#include "datafiles/port_settings.h"

namespace ordal {

class FileFormat;
class Progress;

// The face every file format shows: its names, the documents it reads and writes, the
// commands and options it offers, and the operator that does the work. A format never asks a
// person anything: its options come in before a read or write, its findings go out after it
// (the operator's Report), progress and cancelling through the sink it is given.
class PortFormat {
 public:
  // Makes the format's operator with the options taken (the caller sets the file, the kind
  // and 清空现有数据).
  using Factory = std::function<std::unique_ptr<FileFormat>(
      PortDirection direction, uint8_t documentKind, const PortSettings& settings)>;

  struct Definition {
    QString Name;       // as the menus name it: "Excel文件"
    QString ShortName;  // for the command line: "excel"
    QString Filter;     // "description|pattern|...": every file it takes
    // The program's own files: opened and saved, neither imported nor exported.
    bool Native = false;
    // The command line picks it by a file's extension (one of the filter's).
    bool ChosenByExtension = false;
    std::vector<uint8_t> ReadKinds;   // the documents it reads into
    std::vector<uint8_t> WriteKinds;  // the documents it writes from
    std::vector<PortCommand> Commands;
    Factory Create;
  };

  explicit PortFormat(Definition definition);

  const QString& Name() const { return d_.Name; }
  const QString& ShortName() const { return d_.ShortName; }
  const QString& Filter() const { return d_.Filter; }
  bool IsNative() const { return d_.Native; }
  bool IsChosenByExtension() const { return d_.ChosenByExtension; }
  const std::vector<uint8_t>& ReadKinds() const { return d_.ReadKinds; }
  const std::vector<uint8_t>& WriteKinds() const { return d_.WriteKinds; }
  bool Reads(uint8_t kind) const;
  bool Writes(uint8_t kind) const;
  const std::vector<PortCommand>& Commands() const { return d_.Commands; }
  // Its first command in that direction; nullptr when it has none.
  const PortCommand* FirstCommand(PortDirection direction) const;
  // The options of its commands in that direction, each once, in the order first declared.
  std::vector<PortOption> Options(PortDirection direction) const;
  // The extensions its filter offers, with their dot and in lower case: ".xlsx", ".xls".
  QStringList Extensions() const;
  bool TakesExtension(const QString& path) const;

  // A new operator to read `settings.FileName` into a staging table of a `documentKind`
  // document; the file's kind is the document's unless `fileKind` names another (a return).
  std::unique_ptr<FileFormat> NewReader(uint8_t documentKind, const PortSettings& settings,
                                        uint8_t fileKind) const;
  std::unique_ptr<FileFormat> NewReader(uint8_t documentKind, const PortSettings& settings) const;
  // A new operator to write a `kind` document's tables to `settings.FileName`.
  std::unique_ptr<FileFormat> NewWriter(uint8_t kind, const PortSettings& settings) const;

  // Runs the operator with progress and cancelling through `sink`; true when it succeeded.
  static bool Read(FileFormat& op, Progress& sink);
  static bool Write(FileFormat& op, Progress& sink);
  // Why the operator did not succeed: its failure text, or "已取消."; empty after success.
  static QString ErrorText(const FileFormat& op);

 private:
  Definition d_;
};

}  // namespace ordal
