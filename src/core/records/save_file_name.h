#pragma once

#include <QString>

namespace ordal {

// The name a save dialog's choice is saved under. filter: pairs of description and pattern
// joined by "|" ("代发数据文件(*.agf)|*.agf"); chosenEntry: the entry the user had selected,
// counting from 1. A name whose extension is one of the filter's patterns stays as it is;
// any other name gets the chosen entry's extension appended (may -> may.agf,
// may.txt -> may.txt.agf). An entry whose pattern has no plain extension ("*", "*.*")
// appends nothing; of a pattern list ("*.agf;*.agk") the first extension is taken.
QString ApplySaveExtension(const QString& filter, int chosenEntry, const QString& typedName);

}  // namespace ordal
