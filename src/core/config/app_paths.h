#pragma once

#include <QString>

namespace ordal {

// Where the program's configuration files live (Config.dat, Param.ini, ordal.ini):
//  1. the folder set with SetConfigDirOverride (ordal-cli --config-dir), else
//  2. the folder named by the environment variable ORDAL_HOME, else
//  3. the executable's folder when it holds Param.ini or Config.dat and is writable (a
//     portable install or a build tree), else
//  4. the per-user data folder.
// A fresh folder of 2 (missing or empty) is made and given the shipped Param.ini and
// ordal.ini; the per-user folder gets each of them it lacks; folder 1 is used as it is. A file
// already there is never replaced.
class AppPaths {
 public:
  static void SetConfigDirOverride(const QString& dir);
  static QString ConfigDir();
  static QString ConfigFile(const QString& name);  // ConfigDir()/name
  // The folder of the shipped defaults (Param.ini, ordal.ini, the templates, the manual): the
  // executable's folder when it holds ordal.ini, else <prefix>/share/ordal beside an installed
  // executable's <prefix>/bin, else the source data folder.
  static QString ShippedDataDir();
  // Forgets the resolved folder (tests that change ORDAL_HOME).
  static void Reset();
};

}  // namespace ordal
