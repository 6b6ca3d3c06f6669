#include "app/settings/HVSettingsMainViewController.h"

#include "app/kit/IconWidgets.h"
#include "app/settings/FeedbackMail.h"
#include "app/settings/GroupedList.h"
#include "app/settings/NavigationBar.h"
#include "app/settings/SettingsAlert.h"
#include "app/settings/SettingsCells.h"
#include "app/settings/SettingsHeaders.h"
#include "platform/base/Log.h"
#include "platform/system/ExternalOpener.h"

#include <functional>

namespace tempello::settings {

namespace {

constexpr int kListTopInset = 10;
constexpr int kSectionGap = 20;  // the footer space of a section without a footer

}  // namespace

HVSettingsMainViewController::HVSettingsMainViewController(system::ExternalOpener& opener, Links links,
                                                           AppVersion version, QString systemName, QWidget* parent)
    : QWidget(parent),
      opener_(opener),
      links_(std::move(links)),
      version_(std::move(version)),
      systemName_(std::move(systemName)),
      navigationBar_(new NavigationBar(tr("SETTINGS"), this)),
      settingsTableView_(new GroupedList(kListTopInset, this)) {
  layOutUnderBar(this, navigationBar_, settingsTableView_);
  connect(navigationBar_->setTrailingButton(QStringLiteral("camera.fill"), tr("Camera")), &QAbstractButton::clicked,
          this, &HVSettingsMainViewController::didTapDismiss);
  addSections();
}

void HVSettingsMainViewController::didTapDismiss() { emit dismissRequested(); }

void HVSettingsMainViewController::addSections() {
  using Row = std::pair<SettingsCell*, std::function<void()>>;
  GroupedList& list = *settingsTableView_;
  // Adds a section's rows, each tapped to run its action, under `header`.
  const auto addSection = [&](QWidget* header, int headerHeight, std::vector<Row> section, int rowHeight) {
    list.add(header, headerHeight);
    for (std::size_t i = 0; i < section.size(); ++i) {
      auto& [cell, action] = section[i];
      cell->setSeparatorVisible(i + 1 < section.size());
      connect(cell, &QAbstractButton::clicked, this, std::move(action));
      list.add(cell, rowHeight);
      rows_.push_back(cell);
    }
  };

  mainHeader_ = new MainHeaderView(&list);
  mainHeader_->setBannerLinked(!links_.productPage.isEmpty());
  connect(mainHeader_, &MainHeaderView::bannerTapped, this, [this] { openExternally(links_.productPage); });
  addSection(mainHeader_, MainHeaderView::kHeight,
             {{new TableViewCell(QStringLiteral("custom_options"), tr("Video Options"), tr("Backup and Energy Savings"),
                                 &list),
               [this] { emit videoOptionsRequested(); }}},
             TableViewCell::kRowHeight);
  list.addSpace(kSectionGap);

  std::vector<Row> apps;
  for (const OtherApp& app : links_.otherApps) {
    apps.emplace_back(new TableViewCell(QStringLiteral("app.other"), app.name, app.tagline, &list),
                      [this, page = app.storePage] { openExternally(page); });
  }
  // Without an application to show the section is left out.
  if (!apps.empty()) {
    addSection(new HeaderView(tr("Discover our apps"), &list), HeaderView::kHeight, std::move(apps),
               TableViewCell::kRowHeight);
    list.addSpace(kSectionGap);
  }

  // The rows whose page is set, and the account's, which say themselves when
  // no account service is configured.
  std::vector<Row> support;
  const auto addIfSet = [&](const QUrl& target, const char* icon, const QString& title, std::function<void()> action) {
    if (!target.isEmpty()) support.emplace_back(new TableViewCell2(QString::fromLatin1(icon), title, &list), action);
  };
  addIfSet(links_.reviewPage, "Love", tr("Show us some love!"), [this] { openExternally(links_.reviewPage); });
  addIfSet(links_.communityPage, "community", tr("Join our community"),
           [this] { openExternally(links_.communityPage); });
  support.emplace_back(new TableViewCell2(QStringLiteral("Subscribe"), tr("Subscribe to our newsletter"), &list),
                       [this] {
                         if (accountAvailable()) emit accountRequested();
                       });
  addIfSet(links_.webStore, "MakerStore", tr("Discover more at %1").arg(links_.webStore.host()),
           [this] { openInBrowser(links_.webStore); });
  addIfSet(links_.helpPage, "FAQ_26x26_wshadow", tr("FAQ"), [this] { openInBrowser(links_.helpPage); });
  addIfSet(links_.tutorialPage, "Tutorial", tr("App Tutorial"), [this] { openInBrowser(links_.tutorialPage); });
  if (!links_.supportMailbox.isEmpty())
    support.emplace_back(new TableViewCell2(QStringLiteral("Support"), tr("Get in touch"), &list),
                         [this] { sendFeedback(); });
  support.emplace_back(new TableViewCell2(QStringLiteral("deletion"), tr("Delete your account"), &list),
                       [this] { confirmAccountDeletion(); });
  addIfSet(links_.privacyPolicy, "privacy", tr("Privacy policy"), [this] { openInBrowser(links_.privacyPolicy); });
  addIfSet(links_.termsOfUse, "terms", tr("Terms of use"), [this] { openInBrowser(links_.termsOfUse); });
  addSection(new HeaderView(tr("Info and support"), &list), HeaderView::kHeight, std::move(support),
             TableViewCell2::kRowHeight);

  footer_ = new FooterView(links_.socialPages, version_, &list);
  connect(footer_, &FooterView::socialPageTapped, this,
          [this](int index) { openExternally(links_.socialPages[static_cast<std::size_t>(index)].page); });
  list.add(footer_, FooterView::kHeight);
}

void HVSettingsMainViewController::openExternally(const QUrl& url) { opener_.openUrl(url); }

void HVSettingsMainViewController::openInBrowser(const QUrl& url) {
  if (!opener_.openUrl(url)) logLine(("Settings: no browser opened " + url.toString()).toStdString());
}

// Without a mail program the tap does nothing, and says nothing.
void HVSettingsMainViewController::sendFeedback() {
  opener_.openUrl(feedbackMail(links_.supportMailbox, systemName_, version_));
}

bool HVSettingsMainViewController::accountAvailable() {
  if (accountUnavailable_.isEmpty()) return true;
  if (accountUnavailableAlert_) return false;
  accountUnavailableAlert_ = openAlert(tr("No account service"), accountUnavailable_, QMessageBox::Ok, this);
  return false;
}

void HVSettingsMainViewController::confirmAccountDeletion() {
  if (deletionAlert_ || !accountAvailable()) return;
  QMessageBox* alert = openAlert(tr("Delete Account"), tr("Do you wish to delete your account from our servers?"),
                                 QMessageBox::Cancel | QMessageBox::Ok, this);
  connect(alert, &QMessageBox::finished, this, [this, alert] {
    if (alert->clickedButton() == alert->button(QMessageBox::Ok)) emit accountDeletionRequested();
  });
  deletionAlert_ = alert;
}

}  // namespace tempello::settings
