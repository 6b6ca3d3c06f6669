#include "app/onboarding/PermissionsDialog.h"

#include "platform/permissions/StatusWords.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QVBoxLayout>

namespace tempello::onboarding {

using permissions::Permission;

PermissionsDialog::PermissionsDialog(permissions::Permissions& permissions, QWidget* parent)
    : QDialog(parent), permissions_(permissions) {
  setWindowTitle(tr("Permissions"));
  auto* grid = new QGridLayout;
  int line = 0;
  for (Permission permission : {Permission::library, Permission::camera}) {
    Row& shown = rows_[static_cast<std::size_t>(line)];
    shown.status = new QLabel(this);
    shown.allow = new QPushButton(tr("Allow"), this);
    shown.revoke = new QPushButton(tr("Revoke"), this);
    grid->addWidget(new QLabel(permission == Permission::library ? tr("Gallery") : tr("Camera"), this), line, 0);
    grid->addWidget(shown.status, line, 1);
    grid->addWidget(shown.allow, line, 2);
    grid->addWidget(shown.revoke, line, 3);
    connect(shown.allow, &QPushButton::clicked, this, [this, permission] { change(permission, true); });
    connect(shown.revoke, &QPushButton::clicked, this, [this, permission] { change(permission, false); });
    showStatus(permission);
    ++line;
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(buttons);
}

void PermissionsDialog::change(Permission permission, bool allow) {
  const bool kept = allow ? permissions_.grant(permission) : permissions_.revoke(permission);
  showStatus(permission, !kept);
}

void PermissionsDialog::showStatus(Permission permission, bool changeFailed) {
  const QString words =
      QCoreApplication::translate(permissions::kWordsContext, permissions::statusInWords(permissions_.status(permission)));
  row(permission).status->setText(changeFailed ? tr("%1 (the change could not be kept)").arg(words) : words);
}

}  // namespace tempello::onboarding
