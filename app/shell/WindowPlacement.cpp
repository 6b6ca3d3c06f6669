#include "app/shell/WindowPlacement.h"

#include <QScreen>
#include <QSettings>
#include <QWidget>

#include <algorithm>

namespace tempello::shell {

namespace {

constexpr const char* kGeometryKey = "window/geometry";

}  // namespace

WindowPlacement::WindowPlacement(std::filesystem::path file) : file_(std::move(file)) {}

QRect WindowPlacement::fittedDefault(const QRect& available) {
  QSize size = kDefaultSize;
  if (!available.isEmpty()) size = size.scaled(size.boundedTo(available.size()), Qt::KeepAspectRatio);
  size = size.expandedTo(kSmallestSize);
  QRect placed(QPoint(0, 0), size);
  if (!available.isEmpty()) placed.moveCenter(available.center());
  return placed;
}

void WindowPlacement::restore(QWidget& window) const {
  window.setMinimumSize(kSmallestSize);
  const QSettings settings(QString::fromStdString(file_.string()), QSettings::IniFormat);
  const QByteArray remembered = settings.value(kGeometryKey).toByteArray();
  if (!remembered.isEmpty() && window.restoreGeometry(remembered)) return;
  const QScreen* screen = window.screen();
  window.setGeometry(fittedDefault(screen != nullptr ? screen->availableGeometry() : QRect()));
}

void WindowPlacement::save(const QWidget& window) const {
  QSettings settings(QString::fromStdString(file_.string()), QSettings::IniFormat);
  settings.setValue(kGeometryKey, window.saveGeometry());
}

}  // namespace tempello::shell
