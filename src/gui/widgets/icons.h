#pragma once

#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QString>

namespace ordal {

// The program's pictures, drawn by the program itself.
QIcon ProductIcon();
QPixmap DialogIcon();  // 32 x 32, the default icon of the dialogs
// The image of a main-window command: "new", "open", "save", "add", "modify", "delete",
// "search", "index", "print", "help", "close"; a null icon for any other name.
QIcon CommandIcon(const QString& name);
// The pictures on their 32 x 32 canvas, for painters of any kind (the installed PNG and SVG
// icons are made from these).
void PaintProductIcon(QPainter& painter);
// Smooths a painter on a square device of `size` pixels and scales the 32 x 32 canvas to it.
void ScaleToCanvas(QPainter& painter, int size);
// The icon of a data file of `kind` (0 to 4: .agf .agk .agh .btk .bth); nothing for others.
void PaintDocumentIcon(QPainter& painter, int kind);
QIcon DocumentIcon(int kind);
// One tile of the wallpaper behind the document windows.
QPixmap WallpaperTile();

}  // namespace ordal
