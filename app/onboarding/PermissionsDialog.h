#pragma once

#include "platform/permissions/Permissions.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <array>

namespace tempello::onboarding {

// The application's own permission settings: one row for the gallery (the
// video library) and one for the camera, each with its status in words and
// "Allow" and "Revoke" buttons. A change is kept at once; one that cannot be
// kept (Permissions::set failed and logged why) says so beside the status.
class PermissionsDialog final : public QDialog {
  Q_OBJECT

 public:
  explicit PermissionsDialog(permissions::Permissions& permissions, QWidget* parent = nullptr);

  QLabel* statusLabel(permissions::Permission permission) const { return row(permission).status; }
  QPushButton* allowButton(permissions::Permission permission) const { return row(permission).allow; }
  QPushButton* revokeButton(permissions::Permission permission) const { return row(permission).revoke; }

 private:
  struct Row {
    QLabel* status = nullptr;
    QPushButton* allow = nullptr;
    QPushButton* revoke = nullptr;
  };
  const Row& row(permissions::Permission permission) const {
    return rows_[permission == permissions::Permission::library ? 0 : 1];
  }
  void change(permissions::Permission permission, bool allow);
  void showStatus(permissions::Permission permission, bool changeFailed = false);

  permissions::Permissions& permissions_;
  std::array<Row, 2> rows_;
};

}  // namespace tempello::onboarding
