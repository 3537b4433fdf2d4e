// Writes the program's icons for the desktop in the layout of an icon theme:
// hicolor/<size>x<size>/{apps,mimetypes}/NAME.png and hicolor/scalable/.../NAME.svg, drawn by
// the same code as the icons inside the program.
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QSvgGenerator>

#include <cstdio>
#include <functional>

#include "widgets/icons.h"

namespace {

using Drawing = std::function<void(QPainter&)>;

const int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
// The position is the kind number handed to PaintDocumentIcon, and the loop in main counts to 5: a
// new extension needs both.
const char* const kExtensions[] = {"agf", "agk", "agh", "btk", "bth"};

// QSaveFile writes to a temporary file and renames it in commit(). A failed write makes commit()
// return false, so the result of write() is not looked at, and an earlier icon stays whole.
bool save(const QString& path, const QByteArray& bytes) {
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(bytes);
  return file.commit();
}

QByteArray png(const Drawing& draw, int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    // The painter must end before the image is saved; hence the inner block.
    QPainter painter(&image);
    ordal::ScaleToCanvas(painter, size);
    draw(painter);
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

QByteArray svg(const Drawing& draw, const QString& title) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QSvgGenerator generator;
  generator.setOutputDevice(&buffer);
  // The drawing keeps its own units here, without ScaleToCanvas, and the view box lets a viewer
  // scale it to other sizes.
  generator.setSize(QSize(32, 32));
  generator.setViewBox(QRect(0, 0, 32, 32));
  generator.setTitle(title);
  {
    // The generator completes the document when the painter ends, so the bytes are whole only
    // after this block.
    QPainter painter(&generator);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
  }
  return bytes;
}

bool writeIcon(const QString& root, const QString& context, const QString& name,
               const Drawing& draw) {
  // Size 16 in the context apps gives hicolor/16x16/apps/ordal.png; the first failure ends the
  // work.
  for (int size : kSizes) {
    const QString path =
        QStringLiteral("%1/hicolor/%2x%2/%3/%4.png").arg(root).arg(size).arg(context, name);
    if (!save(path, png(draw, size))) return false;
  }
  return save(QStringLiteral("%1/hicolor/scalable/%2/%3.svg").arg(root, context, name),
              svg(draw, name));
}

}  // namespace

int main(int argc, char** argv) {
  // Set before QGuiApplication is made, as it picks its platform then. Offscreen lets the program
  // run without a display, and a platform chosen by the caller is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QStringList args = QGuiApplication::arguments();
  if (args.size() != 2) {
    std::fputs("usage: ordal-icon-export OUTDIR\n", stderr);
    return 2;
  }
  const QString& root = args.at(1);
  bool ok = writeIcon(root, QStringLiteral("apps"), QStringLiteral("ordal"),
                      [](QPainter& p) { ordal::PaintProductIcon(p); });
  for (int kind = 0; kind < 5 && ok; ++kind) {
    ok = writeIcon(root, QStringLiteral("mimetypes"),
                   QStringLiteral("application-x-ordal-") + QLatin1String(kExtensions[kind]),
                   [kind](QPainter& p) { ordal::PaintDocumentIcon(p, kind); });
  }
  if (!ok) {
    std::fputs("ordal-icon-export: cannot write the icons\n", stderr);
    return 1;
  }
  return 0;
}
