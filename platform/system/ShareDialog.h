#pragma once

#include "platform/system/ServiceBus.h"

#include <QDialog>
#include <QString>
#include <filesystem>
#include <functional>
#include <vector>

class QLabel;

namespace tempello::system {

// What the share dialog asks of the desktop. standard() is the real desktop;
// tests put their own functions in its place.
struct ShareDesktop {
  // The file to save one copy as, suggesting `suggested`; empty when cancelled.
  std::function<QString(QWidget* parent, const QString& suggested)> chooseSaveFile;
  // The folder to save several copies into; empty when cancelled.
  std::function<QString(QWidget* parent)> chooseFolder;
  // Shows the files in their folder in the file manager; false when nothing could.
  std::function<bool(const std::vector<std::filesystem::path>& files)> showInFolder;

  // Qt's file dialogs; the file manager over D-Bus (showInFileManager), else
  // the folder opened by QDesktopServices.
  static ShareDesktop standard();
};

// Asks a file manager on `sessionBus` to show the files selected in their
// folder: the FileManager1 service's ShowItems, else the desktop portal's
// OpenURI.OpenDirectory on the first file. False when neither answered.
bool showInFileManager(ServiceBus& sessionBus, const std::vector<std::filesystem::path>& files);

// The desktop's share sheet: a modal dialog, headed by its subject ("Video"),
// listing the files shared (names and sizes), with "Save a Copy…", "Show in
// Folder" and "Close". A copy is written through a temporary file and never
// replaces a file: a taken name gets " (2)", " (3)"... and the dialog says
// where each copy went. Every outcome, a failure too, is said in the dialog's
// message line.
class ShareDialog : public QDialog {
  Q_OBJECT

 public:
  ShareDialog(const QString& subject, std::vector<std::filesystem::path> files,
              ShareDesktop desktop = ShareDesktop::standard(), QWidget* parent = nullptr);

  // The copies saved so far, in order.
  const std::vector<std::filesystem::path>& savedCopies() const { return saved_; }
  // The last outcome said to the user.
  QString message() const;

 private:
  void saveCopy();
  void showInFolder();

  std::vector<std::filesystem::path> files_;
  ShareDesktop desktop_;
  std::vector<std::filesystem::path> saved_;
  QLabel* message_;
};

}  // namespace tempello::system
