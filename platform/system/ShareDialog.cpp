/*
 * Shows a modal dialog for a set of files, from which the user saves copies or has them shown in a
 * file manager. The two action buttons lead to saveCopy() and showInFolder(), which reach the
 * desktop through the functions in desktop_, so these can be swapped without touching the dialog.
 * Copying itself is left to files::copyUnderFreeName, and the path it returns, not the one asked
 * for, goes into saved_. A finished action replaces the text of message_; a cancelled choice
 * leaves the earlier text standing.
 */
#include "platform/system/ShareDialog.h"

#include "platform/base/FileCopy.h"
#include "platform/base/Files.h"

#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>
#include <system_error>

namespace tempello::system {

namespace fs = std::filesystem;

namespace {

QString displayName(const fs::path& file) { return QString::fromStdString(file.filename().string()); }

QString sizeText(const fs::path& file) {
  // The error_code overload does not throw for a missing or unreadable file, so such a file is
  // still listed, with its size unknown.
  std::error_code error;
  const auto bytes = fs::file_size(file, error);
  return error ? QObject::tr("size unknown") : QLocale().formattedDataSize(static_cast<qint64>(bytes));
}

// Only the message type counts, not the arguments. Timeouts and a closed connection arrive as
// error messages and so read as unanswered.
bool answered(const QDBusMessage& reply) { return reply.type() == QDBusMessage::ReplyMessage; }

}  // namespace

bool showInFileManager(ServiceBus& sessionBus, const std::vector<fs::path>& files) {
  if (files.empty()) return false;
  QStringList uris;
  for (const fs::path& file : files) uris << QUrl::fromLocalFile(QString::fromStdString(file.string())).toString();
  QDBusMessage showItems = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
  // The second argument is the startup id of the ShowItems call, left empty here.
  showItems << uris << QString();
  if (answered(sessionBus.call(showItems))) return true;

  // The portal takes the file itself, as an open descriptor.
  const files::UniqueFd fd = [&] {
    // The exception becomes an empty descriptor, so a file that cannot be opened ends in a plain
    // false like the other failures.
    try {
      return files::openForReading(files.front());
    } catch (const files::FileError&) {
      return files::UniqueFd();
    }
  }();
  if (!fd) return false;
  QDBusMessage openDirectory = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
      QStringLiteral("org.freedesktop.portal.OpenURI"), QStringLiteral("OpenDirectory"));
  // QDBusUnixFileDescriptor duplicates the descriptor, so fd keeps ownership of its own and closes
  // it on return.
  openDirectory << QString() << QVariant::fromValue(QDBusUnixFileDescriptor(fd.get())) << QVariantMap();
  return answered(sessionBus.call(openDirectory));
}

ShareDesktop ShareDesktop::standard() {
  return {
      [](QWidget* parent, const QString& suggested) {
        // Taken names are never replaced (see ShareDialog), so the dialog need not ask.
        return QFileDialog::getSaveFileName(parent, QObject::tr("Save a Copy"), suggested, QString(), nullptr,
                                            QFileDialog::DontConfirmOverwrite);
      },
      [](QWidget* parent) {
        return QFileDialog::getExistingDirectory(
            parent, QObject::tr("Save Copies In"), QStandardPaths::writableLocation(QStandardPaths::MoviesLocation));
      },
      [](const std::vector<fs::path>& files) {
        const auto bus = ServiceBus::over(QDBusConnection::sessionBus());
        if (showInFileManager(*bus, files)) return true;
        // files.front() needs at least one file. An empty list would get this far, since
        // showInFileManager() returns false for it; ShareDialog::showInFolder() returns before
        // calling with one.
        const QString folder = QString::fromStdString(files.front().parent_path().string());
        return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
      },
  };
}

// Widgets created here get the dialog as parent or are taken over by its layout, so Qt deletes
// them with it and the raw pointers need no delete.
ShareDialog::ShareDialog(const QString& subject, std::vector<fs::path> files, ShareDesktop desktop, QWidget* parent)
    : QDialog(parent), files_(std::move(files)), desktop_(std::move(desktop)), message_(new QLabel(this)) {
  setWindowTitle(tr("Share Video"));
  setModal(true);
  auto* layout = new QVBoxLayout(this);

  auto* heading = new QLabel(subject, this);
  heading->setObjectName(QStringLiteral("subject"));
  QFont headingFont = heading->font();
  headingFont.setBold(true);
  headingFont.setPointSizeF(headingFont.pointSizeF() * 1.3);
  heading->setFont(headingFont);
  layout->addWidget(heading);

  auto* list = new QListWidget(this);
  list->setObjectName(QStringLiteral("files"));
  // Passing both texts to one arg() call fills the places in a single pass, so a file name that
  // itself contains "%2" is shown as it is.
  for (const fs::path& file : files_) list->addItem(tr("%1 (%2)").arg(displayName(file), sizeText(file)));
  layout->addWidget(list);

  message_->setObjectName(QStringLiteral("message"));
  message_->setWordWrap(true);
  layout->addWidget(message_);

  auto* buttons = new QDialogButtonBox(this);
  // Buttons with ActionRole do not close the dialog, so the user can save, read the message and
  // then show the folder. Only Close is connected to reject().
  QPushButton* save = buttons->addButton(tr("Save a Copy…"), QDialogButtonBox::ActionRole);
  QPushButton* show = buttons->addButton(tr("Show in Folder"), QDialogButtonBox::ActionRole);
  QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
  close->setText(tr("Close"));
  connect(save, &QPushButton::clicked, this, &ShareDialog::saveCopy);
  connect(show, &QPushButton::clicked, this, &ShareDialog::showInFolder);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  layout->addWidget(buttons);
}

QString ShareDialog::message() const { return message_->text(); }

void ShareDialog::saveCopy() {
  if (files_.empty()) return;
  std::vector<std::pair<fs::path, fs::path>> copies;  // source, the name wanted
  // A single file lets the user choose the full name; several files share one chosen folder and
  // keep their own names.
  if (files_.size() == 1) {
    const QString home = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    const QString chosen = desktop_.chooseSaveFile(this, home + QLatin1Char('/') + displayName(files_.front()));
    if (chosen.isEmpty()) return;
    copies.emplace_back(files_.front(), fs::path(chosen.toStdString()));
  } else {
    const QString folder = desktop_.chooseFolder(this);
    if (folder.isEmpty()) return;
    // Two sources may share a file name: a/clip.mp4 and b/clip.mp4 both want clip.mp4 here, and
    // the second is given a free name when it is copied.
    for (const fs::path& file : files_) copies.emplace_back(file, fs::path(folder.toStdString()) / file.filename());
  }
  QStringList said;
  for (const auto& [source, wanted] : copies) {
    try {
      const fs::path written = files::copyUnderFreeName(source, wanted);
      saved_.push_back(written);
      const QString name = QString::fromStdString(written.string());
      said << (written == wanted ? tr("Saved a copy as %1.").arg(name)
                                 : tr("%1 exists; saved the copy as %2.")
                                       .arg(QString::fromStdString(wanted.filename().string()), name));
    } catch (const files::FileError& error) {
      said << tr("Could not save a copy: %1").arg(QString::fromStdString(error.what()));
      // The first failure ends the batch. If the second of three files fails, the message has two
      // lines, saved_ keeps the first copy and the third file is not tried.
      break;
    }
  }
  message_->setText(said.join(QLatin1Char('\n')));
}

void ShareDialog::showInFolder() {
  if (files_.empty()) return;
  message_->setText(desktop_.showInFolder(files_)
                        ? QString()
                        : tr("Could not open the folder %1.")
                              .arg(QString::fromStdString(files_.front().parent_path().string())));
}

}  // namespace tempello::system
