#pragma once

#include <QMessageBox>

namespace tempello::settings {

// An alert of the settings, window-modal over `parent`, open at once and
// deleted once it closes.
inline QMessageBox* openAlert(const QString& title, const QString& text, QMessageBox::StandardButtons buttons,
                              QWidget* parent) {
  auto* alert = new QMessageBox(QMessageBox::NoIcon, title, text, buttons, parent);
  alert->setAttribute(Qt::WA_DeleteOnClose);
  alert->open();
  return alert;
}

}  // namespace tempello::settings
