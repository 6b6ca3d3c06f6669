// Build-time tool: render-icon SVG PNG SIZE draws the SVG into a SIZE x SIZE
// PNG with a transparent background, for icon themes that want bitmaps.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdlib>
#include <iostream>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: render-icon SVG PNG SIZE" << std::endl;
    return 2;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication application(argc, argv);
  const int size = std::atoi(argv[3]);
  QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
  if (!svg.isValid() || size <= 0) {
    std::cerr << "render-icon: cannot draw " << argv[1] << " at " << argv[3] << " pixels" << std::endl;
    return 1;
  }
  QImage picture(size, size, QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  svg.render(&painter);
  painter.end();
  if (!picture.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
    std::cerr << "render-icon: cannot write " << argv[2] << std::endl;
    return 1;
  }
  return 0;
}
