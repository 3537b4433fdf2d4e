/*
 * Draws icons and a wallpaper tile with QPainter calls, so no image files are loaded. The icon
 * drawings are functions that work in 32 x 32 canvas units; Render scales a painter to a pixmap of
 * the wanted size and runs one, and IconOf repeats that for four sizes. Shared pieces such as
 * Page, PageLines, Coin and Disc change the pen or brush without restoring them, so a drawing sets
 * its own before the next shape. Later shapes cover earlier ones, which makes the order of calls
 * part of the picture.
 */
#include "widgets/icons.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <functional>
#include <initializer_list>

namespace ordal {

namespace {

using Drawing = std::function<void(QPainter&)>;

// Every picture is drawn on a 32 x 32 canvas and scaled by the painter.
QPixmap Render(const Drawing& draw, int size) {
  QPixmap pixmap(size, size);
  // A new pixmap holds undefined pixels, so it is cleared before anything is drawn around the
  // edges of the shape.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  ScaleToCanvas(painter, size);
  draw(painter);
  return pixmap;
}

QIcon IconOf(const Drawing& draw) {
  QIcon icon;
  // The drawing runs again for each size instead of one bitmap being stretched; a pen of 1.4 units
  // becomes 0.7 pixels at 16 and 2.1 at 48.
  for (int size : {16, 24, 32, 48}) icon.addPixmap(Render(draw, size));
  return icon;
}

// A path from point to point; a polygon returns to its first point.
QPainterPath Polyline(std::initializer_list<QPointF> points) {
  QPainterPath path;
  for (const QPointF& point : points) {
    // The first point has to be a move, because a line added to an empty path would start at (0,
    // 0).
    if (path.elementCount() == 0)
      path.moveTo(point);
    else
      path.lineTo(point);
  }
  return path;
}

QPainterPath Polygon(std::initializer_list<QPointF> points) {
  QPainterPath path = Polyline(points);
  path.closeSubpath();
  return path;
}

// A gradient from one colour to another.
template <class Gradient>
Gradient TwoTone(Gradient gradient, const QColor& from, const QColor& to) {
  gradient.setColorAt(0, from);
  gradient.setColorAt(1, to);
  return gradient;
}

const QColor kOutline(60, 70, 90);

// A filled circle with its outline; the pen and brush stay set for what follows.
void Disc(QPainter& p, const QPointF& centre, qreal radius, const QBrush& fill,
          const QPen& outline) {
  p.setPen(outline);
  p.setBrush(fill);
  p.drawEllipse(centre, radius, radius);
}

// Draws a white sheet with its top right corner folded, and leaves the outline pen and the fold's
// grey brush set. For QRectF(6, 5, 15, 20) the right edge is 21, so the cut runs from (14, 5) to
// (21, 12).
void Page(QPainter& p, const QRectF& r) {
  const qreal fold = 7;
  const QPainterPath path =
      Polygon({r.topLeft(), QPointF(r.right() - fold, r.top()), QPointF(r.right(), r.top() + fold),
               r.bottomRight(), r.bottomLeft()});
  p.setPen(QPen(kOutline, 1.4));
  p.setBrush(Qt::white);
  p.drawPath(path);
  // Left open on purpose of the stroke: filling closes the triangle by itself, and its long side
  // already carries the page outline.
  const QPainterPath corner =
      Polyline({QPointF(r.right() - fold, r.top()), QPointF(r.right() - fold, r.top() + fold),
                QPointF(r.right(), r.top() + fold)});
  p.setBrush(QColor(220, 226, 236));
  p.drawPath(corner);
}

void PageLines(QPainter& p, qreal left, qreal right, qreal top, int count) {
  p.setPen(QPen(QColor(140, 160, 190), 1.5));
  for (int i = 0; i < count; ++i)
    p.drawLine(QPointF(left, top + i * 4), QPointF(right, top + i * 4));
}

void Coin(QPainter& p, const QPointF& centre, qreal radius) {
  // The gradient's centre lies a third of the radius up and to the left, so the light seems to
  // fall from there.
  const QRadialGradient gold =
      TwoTone(QRadialGradient(centre - QPointF(radius / 3, radius / 3), radius * 1.4),
              QColor(255, 236, 140), QColor(214, 150, 20));
  Disc(p, centre, radius, gold, QPen(QColor(150, 100, 10), 1.2));
  // A yuan sign of strokes, independent of the fonts installed.
  p.setPen(QPen(QColor(130, 80, 0), radius / 4.5, Qt::SolidLine, Qt::RoundCap));
  // The strokes are sized from the radius, so the sign grows with the coin: a radius of 7 gives s
  // = 3.5 and a stem ending 4.55 below the centre.
  const qreal s = radius * 0.5;
  p.drawLine(centre + QPointF(-s, -s), centre + QPointF(0, 0));
  p.drawLine(centre + QPointF(s, -s), centre + QPointF(0, 0));
  p.drawLine(centre + QPointF(0, 0), centre + QPointF(0, s * 1.3));
  p.drawLine(centre + QPointF(-s * 0.7, s * 0.2), centre + QPointF(s * 0.7, s * 0.2));
  p.drawLine(centre + QPointF(-s * 0.7, s * 0.75), centre + QPointF(s * 0.7, s * 0.75));
}

void DrawProduct(QPainter& p) {
  const QLinearGradient blue =
      TwoTone(QLinearGradient(0, 0, 0, 32), QColor(58, 120, 200), QColor(20, 60, 130));
  p.setPen(QPen(QColor(15, 45, 100), 1));
  p.setBrush(blue);
  p.drawRoundedRect(QRectF(1.5, 1.5, 29, 29), 6, 6);
  Page(p, QRectF(6, 5, 15, 20));
  PageLines(p, 8.5, 16, 11, 3);
  // Drawn last, since it spans 14.5 to 28.5 both ways and has to cover the page's lower right
  // corner.
  Coin(p, QPointF(21.5, 21.5), 7);
}

void DrawNew(QPainter& p) {
  Page(p, QRectF(6, 3, 19, 26));
  PageLines(p, 9, 20, 12, 4);
  // A small spark: something fresh.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(250, 190, 30));
  QPainterPath star;
  const QPointF c(23, 8);
  // Eight points 45 degrees apart alternate between radius 6 and 2.2, which makes a star with four
  // rays. Point 0 is (29, 8) and point 1 is about (24.6, 9.6).
  for (int i = 0; i < 8; ++i) {
    const qreal r = (i % 2 == 0) ? 6 : 2.2;
    const qreal a = i * 3.14159265 / 4;
    const QPointF pt = c + QPointF(r * std::cos(a), r * std::sin(a));
    if (i == 0)
      star.moveTo(pt);
    else
      star.lineTo(pt);
  }
  star.closeSubpath();
  p.drawPath(star);
}

void DrawOpen(QPainter& p) {
  p.setPen(QPen(QColor(150, 100, 20), 1.3));
  p.setBrush(QColor(230, 180, 60));
  const QPainterPath back = Polygon({QPointF(3, 8), QPointF(11, 8), QPointF(13, 10.5),
                                     QPointF(26, 10.5), QPointF(26, 26), QPointF(3, 26)});
  p.drawPath(back);
  const QLinearGradient front =
      TwoTone(QLinearGradient(0, 14, 0, 26), QColor(255, 222, 120), QColor(240, 190, 70));
  p.setBrush(front);
  // The flap shares the back's bottom corners but its top edge is shifted right, so the folder
  // looks open; it must follow the back to cover it.
  const QPainterPath flap =
      Polygon({QPointF(7, 14), QPointF(30, 14), QPointF(26, 26), QPointF(3, 26)});
  p.drawPath(flap);
}

void DrawSave(QPainter& p) {
  p.setPen(QPen(QColor(20, 50, 110), 1.3));
  const QLinearGradient body =
      TwoTone(QLinearGradient(0, 4, 0, 28), QColor(70, 120, 200), QColor(35, 75, 150));
  p.setBrush(body);
  const QPainterPath disk =
      Polygon({QPointF(4, 4), QPointF(24, 4), QPointF(28, 8), QPointF(28, 28), QPointF(4, 28)});
  p.drawPath(disk);
  p.setBrush(QColor(235, 240, 248));
  p.drawRect(QRectF(8, 4, 14, 9));
  p.setBrush(QColor(35, 75, 150));
  p.drawRect(QRectF(17, 6, 3, 5));
  p.setBrush(Qt::white);
  // The label ends at y = 28, flush with the bottom of the body, and its two lines fall at 20.5
  // and 24.5.
  p.drawRect(QRectF(8, 17, 16, 11));
  PageLines(p, 10.5, 21.5, 20.5, 2);
}

void DrawAdd(QPainter& p) {
  Page(p, QRectF(4, 3, 18, 24));
  PageLines(p, 7, 17, 11, 3);
  const QRadialGradient green =
      TwoTone(QRadialGradient(QPointF(20, 20), 10), QColor(120, 210, 110), QColor(40, 140, 50));
  // The disc overlaps the page's lower right corner; the arms of the plus are 4 units long, inside
  // the radius of 7.5.
  Disc(p, QPointF(22.5, 22.5), 7.5, green, QPen(QColor(30, 100, 40), 1.2));
  p.setPen(QPen(Qt::white, 2.6, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(22.5, 18.5), QPointF(22.5, 26.5));
  p.drawLine(QPointF(18.5, 22.5), QPointF(26.5, 22.5));
}

void DrawModify(QPainter& p) {
  Page(p, QRectF(4, 3, 18, 24));
  PageLines(p, 7, 17, 11, 3);
  // The pencil is drawn upright around the origin and then turned by the transform, so its parts
  // keep simple coordinates. The tip (0, 9) lands near (14.6, 25.4), pointing to the lower left.
  // The restore at the end keeps the turn from reaching later drawing.
  p.save();
  p.translate(21, 19);
  p.rotate(45);
  p.setPen(QPen(QColor(120, 80, 20), 1.1));
  p.setBrush(QColor(250, 200, 60));
  p.drawRect(QRectF(-2.8, -12, 5.6, 16));
  p.setBrush(QColor(230, 120, 130));
  p.drawRect(QRectF(-2.8, -14.5, 5.6, 2.5));
  const QPainterPath tip = Polygon({QPointF(-2.8, 4), QPointF(2.8, 4), QPointF(0, 9)});
  p.setBrush(QColor(240, 220, 180));
  p.drawPath(tip);
  p.restore();
}

void DrawDelete(QPainter& p) {
  Page(p, QRectF(4, 3, 18, 24));
  PageLines(p, 7, 17, 11, 3);
  // Both dark strokes come before both red ones, so no dark edge cuts through the middle of the
  // cross. Widths of 6 and 3.6 leave a rim of 1.2 on each side.
  p.setPen(QPen(QColor(120, 10, 10), 6, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(17, 17), QPointF(27, 27));
  p.drawLine(QPointF(27, 17), QPointF(17, 27));
  p.setPen(QPen(QColor(225, 50, 40), 3.6, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(17, 17), QPointF(27, 27));
  p.drawLine(QPointF(27, 17), QPointF(17, 27));
}

// A blue arrow bending back over itself; `mirrored` turns it for redo.
void DrawTurn(QPainter& p, bool mirrored) {
  p.save();
  if (mirrored) {
    // Together these map x to 32 - x, so the arrow tip at (3, 14) moves to (29, 14) and the
    // picture stays on the canvas.
    p.translate(32, 0);
    p.scale(-1, 1);
  }
  QPainterPath arc;
  arc.moveTo(9, 13);
  arc.cubicTo(QPointF(14, 6), QPointF(27, 7), QPointF(26, 18));
  // The second curve leaves (26, 18) in nearly the direction in which the first arrives, so the
  // join shows no corner.
  arc.cubicTo(QPointF(25.5, 25), QPointF(19, 27), QPointF(14, 26));
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(30, 60, 120), 5.2, Qt::SolidLine, Qt::RoundCap));
  p.drawPath(arc);
  p.setPen(QPen(QColor(70, 130, 215), 3, Qt::SolidLine, Qt::RoundCap));
  p.drawPath(arc);
  // The head comes after the arc and hides its round starting end at (9, 13).
  const QPainterPath head = Polygon({QPointF(3, 14), QPointF(13, 5), QPointF(14.5, 18)});
  p.setPen(QPen(QColor(30, 60, 120), 1.2));
  p.setBrush(QColor(70, 130, 215));
  p.drawPath(head);
  p.restore();
}

// These wrappers give DrawTurn the single-argument form that the table in CommandIcon needs.
void DrawUndo(QPainter& p) { DrawTurn(p, false); }
void DrawRedo(QPainter& p) { DrawTurn(p, true); }

void DrawSearch(QPainter& p) {
  p.setPen(QPen(QColor(90, 60, 30), 5, Qt::SolidLine, Qt::RoundCap));
  // The handle goes first so that the rim of the lens covers its upper end.
  p.drawLine(QPointF(19.5, 19.5), QPointF(27.5, 27.5));
  const QRadialGradient glass =
      TwoTone(QRadialGradient(QPointF(11, 10), 12), QColor(240, 250, 255), QColor(150, 200, 235));
  Disc(p, QPointF(13, 13), 8.5, glass, QPen(QColor(50, 70, 100), 2.4));
}

void DrawIndex(QPainter& p) {
  p.setPen(QPen(QColor(40, 90, 170), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawLine(QPointF(9, 5), QPointF(9, 27));
  p.drawLine(QPointF(4, 21), QPointF(9, 27));
  p.drawLine(QPointF(14, 21), QPointF(9, 27));
  p.setPen(Qt::NoPen);
  const QColor bars[] = {QColor(90, 170, 90), QColor(230, 170, 50), QColor(220, 90, 70)};
  for (int i = 0; i < 3; ++i) {
    p.setBrush(bars[i]);
    // The bars start at y = 5, 13 and 21 with widths 5, 9 and 13, so the longest ends at x = 30,
    // still on the canvas.
    p.drawRoundedRect(QRectF(17, 5 + i * 8, 5 + i * 4, 5), 1.5, 1.5);
  }
}

void DrawPrint(QPainter& p) {
  p.setPen(QPen(kOutline, 1.3));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(9, 3, 14, 10));
  const QLinearGradient body =
      TwoTone(QLinearGradient(0, 12, 0, 24), QColor(200, 205, 215), QColor(140, 148, 162));
  // The body is painted between the two sheets: it hides the foot of the upper one, and the lower
  // one then lies over its front.
  p.setBrush(body);
  p.drawRoundedRect(QRectF(3, 12, 26, 12), 2.5, 2.5);
  p.setBrush(Qt::white);
  p.drawRect(QRectF(8, 20, 16, 9));
  PageLines(p, 10.5, 21.5, 23.5, 2);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(60, 200, 80));
  p.drawEllipse(QPointF(25, 16), 1.4, 1.4);
}

void DrawHelp(QPainter& p) {
  const QRadialGradient blue =
      TwoTone(QRadialGradient(QPointF(12, 10), 18), QColor(110, 170, 240), QColor(25, 80, 170));
  Disc(p, QPointF(16, 16), 13, blue, QPen(QColor(20, 60, 130), 1.2));
  p.setPen(QPen(Qt::white, 3.2, Qt::SolidLine, Qt::RoundCap));
  // Disc left its gradient brush set, and an open path is still filled, so without this the hook
  // would get a filled belly.
  p.setBrush(Qt::NoBrush);
  QPainterPath hook;
  hook.moveTo(11.5, 12.5);
  hook.cubicTo(11.5, 6.5, 21, 6.5, 20.5, 12);
  hook.cubicTo(20.2, 15, 16, 15.5, 16, 19);
  p.drawPath(hook);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawEllipse(QPointF(16, 24), 2, 2);
}

void DrawClose(QPainter& p) {
  Page(p, QRectF(6, 3, 19, 26));
  p.setPen(QPen(QColor(110, 120, 140), 3, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(11, 12), QPointF(20, 21));
  p.drawLine(QPointF(20, 12), QPointF(11, 21));
}

// A data file: a page with the mark of its business in a coloured disc, a tick on the bank's
// returns.
void DrawDocument(QPainter& p, int kind) {
  Page(p, QRectF(5, 2, 20, 27));
  PageLines(p, 8, 18, 9, 3);
  // Kinds 3 and 4 get the purple disc with a person, kind 1 the red one with an incoming arrow,
  // and kinds 0 and 2 the green one with an outgoing arrow. Kinds 2 and 4 add the tick.
  const bool batch = kind == 3 || kind == 4;
  const bool answer = kind == 2 || kind == 4;
  const QColor tone = batch       ? QColor(120, 70, 170)
                      : kind == 1 ? QColor(200, 70, 40)
                                  : QColor(30, 140, 70);
  const QPointF centre(21, 21);
  Disc(p, centre, 8.5, tone, QPen(tone.darker(140), 1));
  p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  if (batch) {
    // A person: head and shoulders.
    p.drawEllipse(centre + QPointF(0, -2.8), 2.2, 2.2);
    QPainterPath shoulders;
    shoulders.moveTo(centre + QPointF(-4.5, 5));
    shoulders.cubicTo(centre + QPointF(-4.5, 0.5), centre + QPointF(4.5, 0.5),
                      centre + QPointF(4.5, 5));
    p.drawPath(shoulders);
  } else if (kind == 1) {
    // Money coming in: an arrow towards the lower left.
    p.drawLine(centre + QPointF(4, -4), centre + QPointF(-3.5, 3.5));
    p.drawLine(centre + QPointF(-3.5, 3.5), centre + QPointF(-3.5, -1));
    p.drawLine(centre + QPointF(-3.5, 3.5), centre + QPointF(1, 3.5));
  } else {
    // Money going out: an arrow towards the upper right.
    p.drawLine(centre + QPointF(-4, 4), centre + QPointF(3.5, -3.5));
    p.drawLine(centre + QPointF(3.5, -3.5), centre + QPointF(-1, -3.5));
    p.drawLine(centre + QPointF(3.5, -3.5), centre + QPointF(3.5, 1));
  }
  if (answer) {
    // The tick's disc reaches x = 14 and the main disc begins at 12.5, so it is drawn last to lie
    // on top.
    Disc(p, QPointF(9, 24), 5, QColor(255, 210, 60), QPen(QColor(20, 60, 130), 1));
    p.setPen(QPen(QColor(20, 60, 130), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPainterPath tick = Polyline({QPointF(6.5, 24), QPointF(8.5, 26), QPointF(11.8, 21.8)});
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
  }
}

}  // namespace

// Draws in canvas units without scaling; a device of another size needs ScaleToCanvas on the
// painter first.
void PaintProductIcon(QPainter& painter) { DrawProduct(painter); }

void ScaleToCanvas(QPainter& painter, int size) {
  painter.setRenderHint(QPainter::Antialiasing);
  // The scale multiplies the transform already on the painter, so call this once per painter.
  // Dividing by 32.0 keeps the fraction: 16 gives 0.5, where whole-number division would give 0.
  painter.scale(size / 32.0, size / 32.0);
}

void PaintDocumentIcon(QPainter& painter, int kind) {
  // As with the product icon, the caller scales the painter beforehand.
  if (kind >= 0 && kind <= 4) DrawDocument(painter, kind);
}

QIcon DocumentIcon(int kind) {
  if (kind < 0 || kind > 4) return QIcon();
  // The drawing runs before IconOf returns, and a new icon is built on every call.
  return IconOf([kind](QPainter& p) { DrawDocument(p, kind); });
}

QIcon ProductIcon() {
  // Built on the first call and shared afterwards. Being local, it is not made at program start,
  // when there is no application object yet for a QPixmap.
  static const QIcon icon = IconOf(DrawProduct);
  return icon;
}

QPixmap DialogIcon() { return Render(DrawProduct, 32); }

QIcon CommandIcon(const QString& name) {
  // A new command needs a drawing function and an entry here. Names must match exactly, including
  // case, so "Save" gives a null icon.
  static const std::pair<const char*, void (*)(QPainter&)> drawings[] = {
      {"new", DrawNew},       {"open", DrawOpen},     {"save", DrawSave},     {"add", DrawAdd},
      {"modify", DrawModify}, {"delete", DrawDelete}, {"search", DrawSearch}, {"index", DrawIndex},
      {"print", DrawPrint},   {"help", DrawHelp},     {"close", DrawClose},   {"undo", DrawUndo},
      {"redo", DrawRedo}};
  for (const auto& [key, draw] : drawings) {
    if (name == QLatin1String(key)) return IconOf(draw);
  }
  return QIcon();
}

QPixmap WallpaperTile() {
  // A quiet lattice of rounded diamonds in two tones of grey-blue.
  const int size = 48;
  // The tile is laid out directly in pixels and does not use the 32 x 32 canvas.
  QPixmap tile(size, size);
  tile.fill(QColor(208, 216, 228));
  QPainter p(&tile);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(196, 205, 219), 1));
  p.setBrush(QColor(214, 222, 233));
  auto diamond = [&p](QPointF c, qreal r) {
    const QPainterPath path =
        Polygon({c + QPointF(0, -r), c + QPointF(r, 0), c + QPointF(0, r), c + QPointF(-r, 0)});
    p.drawPath(path);
  };
  diamond(QPointF(size / 2.0, size / 2.0), 14);
  // Only a quarter of each corner diamond falls on the tile; four tiles meeting at a corner
  // complete it. All four must stay alike or the seams show.
  for (QPointF corner : {QPointF(0, 0), QPointF(size, 0), QPointF(0, size), QPointF(size, size)}) {
    diamond(corner, 14);
  }
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(190, 200, 216));
  // The dots sit on the middle of the edges, half on this tile and half on its neighbour, so each
  // is repeated on the opposite edge.
  p.drawEllipse(QPointF(size / 2.0, 0), 1.6, 1.6);
  p.drawEllipse(QPointF(size / 2.0, size), 1.6, 1.6);
  p.drawEllipse(QPointF(0, size / 2.0), 1.6, 1.6);
  p.drawEllipse(QPointF(size, size / 2.0), 1.6, 1.6);
  return tile;
}

}  // namespace ordal
