#pragma once

// The fixture of the command tests: a configuration folder with the shipped ordal.ini and
// Param.ini whose registry holds the payroll agreement 0755001, and ordal-cli run on it.

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include "cli_run.h"
#include "config_folder.h"
#include "registry/agreement_registry.h"

namespace ordal::cli_test {

class CliFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    AddPayrollAgreement();
  }
  void TearDown() override { GetCnvList().Clear(); }

  CliResult cli(const QStringList& args) { return RunCli(dir.path(), args); }
  QString path(const QString& name) const { return dir.filePath(name); }

  ConfigFolder dir{"ordal.ini", "Param.ini"};
};

}  // namespace ordal::cli_test
