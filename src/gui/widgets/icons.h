#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace ordal {

// The program's pictures, drawn by the program itself.
QIcon ProductIcon();
QPixmap DialogIcon();  // 32 x 32, the default icon of the dialogs
// The image of a main-window command: "new", "open", "save", "add", "modify", "delete",
// "search", "index", "print", "help", "close"; a null icon for any other name.
QIcon CommandIcon(const QString& name);
// One tile of the wallpaper behind the document windows.
QPixmap WallpaperTile();

}  // namespace ordal
