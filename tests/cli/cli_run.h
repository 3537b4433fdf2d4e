#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include "registry/agreement_registry.h"
#include "text/gbk.h"

namespace ordal::cli_test {

// What one run of ordal-cli gave back.
struct CliResult {
  int exitCode = -1;
  QByteArray out;
  QString err;
  QJsonObject json() const { return QJsonDocument::fromJson(out).object(); }
};

// Runs ordal-cli on the configuration folder `configDir`, in `environment` when given.
inline CliResult RunCli(const QString& configDir, const QStringList& args,
                        const QProcessEnvironment& environment = QProcessEnvironment()) {
  QProcess p;
  if (!environment.isEmpty()) p.setProcessEnvironment(environment);
  p.start(QStringLiteral(ORDAL_CLI_PATH),
          QStringList{QStringLiteral("--config-dir"), configDir} + args);
  EXPECT_TRUE(p.waitForFinished(60000));
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
          QString::fromUtf8(p.readAllStandardError())};
}

// Loads the registry of the configuration folder afresh and adds the payroll agreement the
// commands' targets are written under: 0755001 "工资", key "K3y!".
inline void AddPayrollAgreement() {
  AgreementRegistry& list = GetCnvList();
  list.Loaded = false;
  GetCnvList();
  AgreementItem& item = GetCnvList().Add();
  item.Kind = kAgreementPayroll;
  item.Description = ToGbk(QStringLiteral("工资"));
  item.SetCurrent("0755001", "K3y!");
  GetCnvList().Save();
}

}  // namespace ordal::cli_test
