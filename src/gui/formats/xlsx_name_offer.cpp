/*
 * Swaps a name ending in .xls for the .xlsx name the person agrees to, asking at most twice.
 */
#include "formats/xlsx_name_offer.h"

#include <QDir>
#include <QFileInfo>

#include "porting/xlsx_writer.h"
#include "widgets/prompter.h"

namespace ordal {

std::optional<QString> OfferXlsxInstead(const QString& fileName, Prompter& prompter) {
  if (!IsXlsName(fileName)) return fileName;
  // Cuts the dot and three letters: "pay.xls" keeps 3 of its 7 characters and becomes "pay.xlsx".
  const QString xlsx = fileName.left(fileName.size() - 4) + QStringLiteral(".xlsx");
  const QString shown = QDir::toNativeSeparators(xlsx);
  if (prompter.MsgBox(QStringLiteral("本程序不能写入.xls格式的Excel文件，只能写入.xlsx格式。\n"
                                     "是否改为保存为 %1？")
                          .arg(shown),
                      MsgKind::Question, MsgButtons::YesNo) != MsgResult::Yes)
    return std::nullopt;
  // Asked only after the first yes, because the changed name may already belong to another file.
  if (QFileInfo::exists(xlsx) &&
      prompter.MsgBox(QStringLiteral("文件 %1 已存在，要替换它吗？").arg(shown), MsgKind::Question,
                      MsgButtons::YesNo) != MsgResult::Yes)
    return std::nullopt;
  return xlsx;
}

}  // namespace ordal
