#pragma once

// The fixture of the command tests: a configuration folder with the shipped ordal.ini and
// Param.ini whose registry holds the payroll agreement 0755001, and ordal-cli run on it.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1String>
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

  // A data file read back: "name|account|amount" of every record, and one more field when
  // asked for.
  QStringList dumpedRows(const QString& file, const char* extra = nullptr) {
    const CliResult r = cli({QStringLiteral("dump"), file});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject table =
        QJsonDocument::fromJson(r.out).object()["tables"].toArray()[0].toObject();
    const QJsonArray fields = table["fields"].toArray();
    auto column = [&fields](const char* name) {
      for (qsizetype f = 0; f < fields.size(); ++f)
        if (fields[f].toString() == QLatin1String(name)) return int(f);
      return -1;
    };
    QStringList rows;
    for (const QJsonValue v : table["records"].toArray()) {
      const QJsonArray row = v.toArray();
      QStringList values;
      for (const char* f : {"xEacNam", "xEacNbr", "xTrxAmt"}) values << row[column(f)].toString();
      if (extra) values << row[column(extra)].toString();
      rows << values.join(QLatin1Char('|'));
    }
    return rows;
  }

  ConfigFolder dir{"ordal.ini", "Param.ini"};
};

}  // namespace ordal::cli_test
