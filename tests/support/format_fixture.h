#pragma once

// The fixture of the file-format tests: a scratch folder, the shipped code tables, scripted
// progress in place of the dialog, and empty tables of the payroll data and of both pages of
// its return.

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "datafiles/port_file_info.h"
#include "feedback/progress.h"
#include "feedback/scripted_progress.h"
#include "records/code_tables.h"
#include "records/layouts.h"
#include "records/record_table.h"

namespace ordal {

class FormatFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadCodeTablesFrom(QStringLiteral(ORDAL_SOURCE_DIR "/data/Param.ini"));
    ASSERT_TRUE(dir.isValid());
    DefineLaiPanTable(data);
    DefineHuiPanTable(succeeded, true);
    DefineHuiPanTable(failed, false);
  }
  void TearDown() override { ResetCodeTables(); }

  QString path(const QString& name) const { return dir.filePath(name); }
  QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }

  ScriptedProgress progress;
  QTemporaryDir dir;
  RecordTable data, succeeded, failed;
};

}  // namespace ordal
