/*
 * Checks DesktopOpener against QDesktopServices with a recording handler in place of real
 * programs. The fixture routes https and mailto to that handler, so a test can tell both what
 * openUrl returned and whether the desktop was reached at all.
 */
#include "platform/system/ExternalOpener.h"

#include <QDesktopServices>
#include <QObject>
#include <gtest/gtest.h>

#include <vector>

namespace tempello::system {
namespace {

// Stands in for the desktop's handlers of the schemes the settings use, so
// that no browser or mail program starts.
class UrlHandler : public QObject {
  Q_OBJECT

 public:
  std::vector<QUrl> opened;

 public slots:
  void open(const QUrl& url) { opened.push_back(url); }
};

class DesktopOpenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The handler is named as text, so `open` has to stay a public slot of a QObject.
    for (const char* scheme : kSchemes) QDesktopServices::setUrlHandler(scheme, &handler_, "open");
  }
  void TearDown() override {
    // Handlers are registered for the whole process and would outlive handler_.
    for (const char* scheme : kSchemes) QDesktopServices::unsetUrlHandler(scheme);
  }

  static constexpr const char* kSchemes[] = {"https", "mailto"};
  UrlHandler handler_;
  DesktopOpener opener_;
};

TEST_F(DesktopOpenerTest, HandsAddressesToTheDesktopsHandler) {
  const std::vector<QUrl> urls = {QUrl("https://help.example.org/faq"),
                                  QUrl("mailto:support@example.org?subject=Feedback")};
  for (const QUrl& url : urls) EXPECT_TRUE(opener_.openUrl(url)) << url.toString().toStdString();
  EXPECT_EQ(handler_.opened, urls);
}

TEST_F(DesktopOpenerTest, RefusesEmptyAndInvalidAddressesWithoutAskingTheDesktop) {
  // Strict parsing keeps the space as an error, which makes the second address invalid, not merely
  // empty.
  for (const QUrl& url : {QUrl(), QUrl("https://exa mple.org/", QUrl::StrictMode)}) {
    EXPECT_FALSE(opener_.openUrl(url)) << url.toString().toStdString();
  }
  EXPECT_TRUE(handler_.opened.empty());
}

}  // namespace
}  // namespace tempello::system

#include "ExternalOpenerTest.moc"
