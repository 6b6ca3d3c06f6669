#pragma once

#include "app/settings/AppVersion.h"
#include "app/settings/Links.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace tempello::system {
class ExternalOpener;
}

namespace tempello::settings {

class FooterView;
class GroupedList;
class MainHeaderView;
class NavigationBar;
class SettingsCell;

// The settings screen: the bar "SETTINGS" with the camera button that closes
// it, over a list of three sections: "Settings" (the video options),
// "Discover our apps" (the maker's other programs) and "Info and support"
// (review, community, newsletter, web store, help, tutorial, feedback mail,
// account deletion, privacy policy, terms of use), with the banner on top and
// the social links, the logo and the version at the bottom.
//
// Only what `links` sets is shown: a row whose page (or mailbox) is not set is
// left out, and "Discover our apps" without an application altogether; the
// banner opens nothing then, and the footer shows only the social pages set.
// The account rows stay: they say so when no account service is configured.
//
// Web pages open in the user's browser and the feedback mail in the desktop's
// mail program, both through `opener`. Store, community, banner and social
// links are skipped silently when nothing can open them; a page of the browser
// rows that cannot be opened is logged. The screen keeps no state of its own.
class HVSettingsMainViewController : public QWidget {
  Q_OBJECT

 public:
  HVSettingsMainViewController(system::ExternalOpener& opener, Links links, AppVersion version,
                               QString systemName, QWidget* parent);

  NavigationBar* navigationBar() const { return navigationBar_; }
  GroupedList* settingsTableView() const { return settingsTableView_; }
  MainHeaderView* mainHeader() const { return mainHeader_; }
  FooterView* footer() const { return footer_; }
  // The rows top to bottom: the video options, the other programs, then those of "Info and support".
  const std::vector<SettingsCell*>& rows() const { return rows_; }
  // The confirmation of "Delete your account" while it is open.
  QMessageBox* deletionAlert() const { return deletionAlert_; }
  // Why the account rows can do nothing (no account service is configured),
  // told when one is tapped; empty while they work.
  void setAccountUnavailable(QString reason) { accountUnavailable_ = std::move(reason); }
  // The explanation of an account row while it is open.
  QMessageBox* accountUnavailableAlert() const { return accountUnavailableAlert_; }

  // The camera button.
  void didTapDismiss();

 signals:
  void videoOptionsRequested();
  // "Subscribe to our newsletter": the sign-in page should be pushed.
  void accountRequested();
  // "Delete your account", confirmed with "OK": the deletion request should be made.
  void accountDeletionRequested();
  void dismissRequested();

 private:
  void addSections();
  // Store, community and social pages: skipped silently when nothing opens them.
  void openExternally(const QUrl& url);
  // Web pages the user asked to read.
  void openInBrowser(const QUrl& url);
  void sendFeedback();
  void confirmAccountDeletion();
  // False, with the reason shown, when the account rows can do nothing.
  bool accountAvailable();

  system::ExternalOpener& opener_;
  Links links_;
  AppVersion version_;
  QString systemName_;
  NavigationBar* navigationBar_;
  GroupedList* settingsTableView_;
  MainHeaderView* mainHeader_ = nullptr;
  FooterView* footer_ = nullptr;
  std::vector<SettingsCell*> rows_;
  QPointer<QMessageBox> deletionAlert_;
  QString accountUnavailable_;
  QPointer<QMessageBox> accountUnavailableAlert_;
};

}  // namespace tempello::settings
