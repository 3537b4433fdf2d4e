#pragma once

#include <QString>

namespace ordal {

// Where the program's configuration files live (Config.dat, Param.ini, ordal.ini, Help.chm,
// the import template):
//  1. the folder set with SetConfigDirOverride (ordal-cli --config-dir), else
//  2. the folder named by the environment variable ORDAL_HOME, else
//  3. the executable's folder when it holds Param.ini or Config.dat and is writable (a
//     portable install or a build tree), else
//  4. the per-user data folder, seeded once from the shipped defaults beside the executable.
class AppPaths {
 public:
  static void SetConfigDirOverride(const QString& dir);
  static QString ConfigDir();
  static QString ConfigFile(const QString& name);  // ConfigDir()/name
  // The folder of the shipped defaults: the executable's folder, else the source data folder.
  static QString ShippedDataDir();
  // Forgets the resolved folder (tests that change ORDAL_HOME).
  static void Reset();
};

}  // namespace ordal
