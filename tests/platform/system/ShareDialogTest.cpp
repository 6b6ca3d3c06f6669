/*
 * Drives ShareDialog as a user would, by clicking its buttons, over two small files in a temporary
 * folder. The file dialogs and the file manager are replaced by functions that answer from the
 * fixture's fields and note what they were asked. Results are then read from the dialog's message,
 * its list of saved copies and the disk. The last test leaves the dialog out and checks
 * showInFileManager's order of D-Bus calls.
 */
#include "platform/system/ShareDialog.h"

#include "tests/platform/system/RecordingBus.h"
#include "tests/support/FileContents.h"

#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace tempello::system {
namespace {

namespace fs = std::filesystem;

using tempello::testing::contentsOf;

QString qpath(const fs::path& path) { return QString::fromStdString(path.string()); }

// The dialog over two shared movies, with a desktop played by the test.
class ShareDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(documents());
    fs::create_directories(chosen());
    // The zero byte in the middle would expose a copy that treats the contents as text. The files
    // are 3006 and 5007 bytes long, so their sizes, and any mix-up of the two, can be told apart.
    std::ofstream(shared(0), std::ios::binary) << std::string(3000, 'a') << '\0' << "first";
    std::ofstream(shared(1), std::ios::binary) << std::string(5000, 'b') << '\0' << "second";
  }

  fs::path documents() const { return fs::path(root_.path().toStdString()) / "Documents"; }
  fs::path chosen() const { return fs::path(root_.path().toStdString()) / "Chosen"; }
  fs::path shared(int i) const { return documents() / (i == 0 ? "tmpVideo.mov" : "tmpVideo-2.mov"); }

  // The functions hold `this` and read the fields when they are called, so a test can change
  // saveAs, saveInto or showWorks between presses on the same dialog.
  ShareDesktop desktop() {
    return {[this](QWidget*, const QString& suggested) {
              suggestions << suggested;
              return saveAs;
            },
            [this](QWidget*) { return saveInto; },
            [this](const std::vector<fs::path>& files) {
              shown.push_back(files);
              return showWorks;
            }};
  }

  static void press(ShareDialog& dialog, const QString& text) {
    // Finds the button by its exact label, so a changed label fails here and not silently. The
    // click is delivered before the function returns, and its effects can be checked straight
    // after.
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
      if (button->text() == text) {
        QTest::mouseClick(button, Qt::LeftButton);
        return;
      }
    }
    ADD_FAILURE() << "no button " << text.toStdString();
  }

  // Left unset, saveAs and saveInto act as a choice the user cancelled.
  QString saveAs;
  QString saveInto;
  bool showWorks = true;
  QStringList suggestions;
  std::vector<std::vector<fs::path>> shown;
  QTemporaryDir root_;
};

TEST_F(ShareDialogTest, ShowsItsSubjectAndEachFileWithItsSize) {
  ShareDialog dialog("Video", {shared(0), shared(1)}, desktop());
  EXPECT_EQ(dialog.windowTitle(), "Share Video");
  EXPECT_TRUE(dialog.isModal());
  EXPECT_EQ(dialog.findChild<QLabel*>("subject")->text(), "Video");
  const auto* list = dialog.findChild<QListWidget*>("files");
  // Stops here on a wrong count, since item(i) has no item to give past the end.
  ASSERT_EQ(list->count(), 2);
  for (int i = 0; i < 2; ++i) {
    const QString item = list->item(i)->text();
    EXPECT_TRUE(item.startsWith(qpath(shared(i).filename()))) << item.toStdString();
    // Formatted with the same default locale as the test's process, so the check holds whatever
    // language the machine uses.
    EXPECT_TRUE(item.contains(QLocale().formattedDataSize(static_cast<qint64>(fs::file_size(shared(i))))))
        << item.toStdString();
  }
}

// Each press saves an exact copy; a name that is taken, by an earlier copy or
// by a file of the user's, is never written over.
TEST_F(ShareDialogTest, SaveACopyCopiesExactlyAndNeverOverwrites) {
  // Takes the second name in advance: the first press gets mine.mov, the second finds both that
  // and "mine (2).mov" taken and moves on to "mine (3).mov", the third to "mine (4).mov".
  std::ofstream(chosen() / "mine (2).mov") << "the user's own";
  ShareDialog dialog("Video", {shared(0)}, desktop());
  dialog.show();
  // The chosen name stays the same for the three presses; the dialog has to find the free one.
  saveAs = qpath(chosen() / "mine.mov");
  const char* written[] = {"mine.mov", "mine (3).mov", "mine (4).mov"};
  for (const char* name : written) {
    SCOPED_TRACE(name);
    press(dialog, "Save a Copy…");
    ASSERT_FALSE(dialog.savedCopies().empty());
    EXPECT_EQ(dialog.savedCopies().back(), chosen() / name);
    EXPECT_EQ(contentsOf(chosen() / name), contentsOf(shared(0)));
    EXPECT_TRUE(dialog.message().contains(qpath(chosen() / name))) << dialog.message().toStdString();
  }
  EXPECT_EQ(contentsOf(chosen() / "mine (2).mov"), "the user's own");
  // The four entries are the three copies and the user's own file.
  EXPECT_EQ(std::distance(fs::directory_iterator(chosen()), fs::directory_iterator()), 4);  // no temporary left
  // The name offered first is that of the shared file.
  EXPECT_TRUE(suggestions.front().endsWith("/tmpVideo.mov")) << suggestions.front().toStdString();
}

TEST_F(ShareDialogTest, SeveralFilesAreSavedIntoAChosenFolderAndCancellingSavesNothing) {
  // With more than one file the dialog asks for a folder through saveInto, and each copy keeps its
  // source's file name.
  ShareDialog dialog("Video", {shared(0), shared(1)}, desktop());
  dialog.show();
  press(dialog, "Save a Copy…");  // the folder choice cancelled
  EXPECT_TRUE(dialog.savedCopies().empty());
  EXPECT_TRUE(fs::is_empty(chosen()));

  saveInto = qpath(chosen());
  press(dialog, "Save a Copy…");
  // Must hold before the loop below indexes the copies; it also fixes their order as that of the
  // shared files.
  ASSERT_EQ(dialog.savedCopies(), (std::vector<fs::path>{chosen() / "tmpVideo.mov", chosen() / "tmpVideo-2.mov"}));
  for (int i = 0; i < 2; ++i) EXPECT_EQ(contentsOf(dialog.savedCopies()[static_cast<std::size_t>(i)]),
                                        contentsOf(shared(i)));
}

TEST_F(ShareDialogTest, AFailedCopyIsSaid) {
  ShareDialog dialog("Video", {shared(0)}, desktop());
  dialog.show();
  // The parent folder does not exist, so the copy cannot be created. The message has to name the
  // place that failed.
  saveAs = qpath(chosen() / "no-such-folder" / "copy.mov");
  press(dialog, "Save a Copy…");
  EXPECT_TRUE(dialog.savedCopies().empty());
  EXPECT_TRUE(dialog.message().startsWith("Could not save a copy")) << dialog.message().toStdString();
  EXPECT_TRUE(dialog.message().contains("no-such-folder")) << dialog.message().toStdString();
}

TEST_F(ShareDialogTest, ShowInFolderAsksTheDesktopAndSaysWhenItCannot) {
  ShareDialog dialog("Video", {shared(0), shared(1)}, desktop());
  dialog.show();
  // The failing turn comes second, on the same dialog, so the message must change from one press
  // to the next. Both turns hand over the complete list of files.
  for (bool works : {true, false}) {
    SCOPED_TRACE(works);
    showWorks = works;
    press(dialog, "Show in Folder");
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), (std::vector<fs::path>{shared(0), shared(1)}));
    EXPECT_EQ(dialog.message().contains("Could not open the folder " + qpath(documents())), !works)
        << dialog.message().toStdString();
  }
  press(dialog, "Close");
  EXPECT_FALSE(dialog.isVisible());
  // Closing counts as a rejection even after earlier actions succeeded.
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(ShareDialogTest, TheFileManagerIsAskedOverTheBusThenThePortal) {
  struct Case {
    const char* name;
    bool fileManagerAnswers;
    bool portalAnswers;
    // The members expected on the bus, in order. The portal's OpenDirectory is tried only after
    // ShowItems got an error, so the first case has a single call.
    std::vector<QString> calls;
    bool shown;
  };
  const Case cases[] = {
      {"the file manager shows them", true, true, {"ShowItems"}, true},
      {"only the portal answers", false, true, {"ShowItems", "OpenDirectory"}, true},
      {"nothing answers", false, false, {"ShowItems", "OpenDirectory"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto messages = std::make_shared<std::vector<QDBusMessage>>();
    testing::RecordingBus bus(messages, [&](const QDBusMessage& call) {
      // A member other than ShowItems is taken as the portal's. An error reply stands for a
      // service that is not running.
      const bool answers = call.member() == "ShowItems" ? c.fileManagerAnswers : c.portalAnswers;
      return answers ? call.createReply() : call.createErrorReply(QDBusError::ServiceUnknown, "not here");
    });
    EXPECT_EQ(showInFileManager(bus, {shared(0), shared(1)}), c.shown);
    std::vector<QString> members;
    for (const QDBusMessage& message : *messages) members.push_back(message.member());
    EXPECT_EQ(members, c.calls);
    // The first message is ShowItems in each case, and its first argument holds the files as URIs.
    const QStringList uris = messages->front().arguments().at(0).toStringList();
    EXPECT_EQ(uris, (QStringList{"file://" + qpath(shared(0)), "file://" + qpath(shared(1))}));
  }
}

}  // namespace
}  // namespace tempello::system
