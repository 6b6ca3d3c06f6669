// What the permission page and its dialogs look like and say.
#include "app/onboarding/OnboardingDialogs.h"
#include "tests/app/onboarding/PageFixture.h"

#include <QAbstractButton>
#include <QFrame>
#include <QImage>
#include <QLabel>

namespace tempello::onboarding::testing {
namespace {

class PageLook : public PageTest {};

// Measures in points, in a 393 x 852 window: the page's middle is (196, 426).
TEST_F(PageLook, TheBoxTheLogoAndContinueSitWhereThePageMeasuresSay) {
  openPage();
  EXPECT_EQ(page->descriptionView()->geometry(), QRect(196 - 183, 426 + 60 - 142, 366, 284));
  EXPECT_EQ(page->logoImage()->geometry(), QRect(196 - 100, 426 - 200 - 50, 200, 100));
  EXPECT_EQ(page->continueButton()->geometry(), QRect(196 - 177, 852 - 50 - 55, 355, 55));

  const QRect title = page->titleLabel()->geometry();
  const QRect description = page->descriptionLabel()->geometry();
  EXPECT_EQ(title.top(), 20);
  EXPECT_EQ(description.top(), title.bottom() + 1 + 20);
  EXPECT_EQ(description.left(), 20);
  EXPECT_EQ(description.width(), 366 - 40);
  // The rows share the 100-point table below the description.
  const QRect galleryRow(gallery().mapTo(page->descriptionView(), QPoint(0, 0)), gallery().size());
  const QRect cameraRow(camera().mapTo(page->descriptionView(), QPoint(0, 0)), camera().size());
  EXPECT_EQ(galleryRow.top(), description.bottom() + 1 + 20);
  EXPECT_EQ(galleryRow.height(), 50);
  EXPECT_EQ(cameraRow.top(), galleryRow.bottom() + 1);
  EXPECT_EQ(cameraRow.height(), 50);
  EXPECT_LE(cameraRow.bottom() + 1, 284);
  // The tick: 20 x 20, 20 from the row's trailing edge, centred.
  EXPECT_EQ(camera().tickImageView()->geometry(), QRect(326 - 40, 15, 20, 20));
}

struct Window {
  QSize size;
  bool limited;  // the note under the box shows
};

void PrintTo(const Window& window, std::ostream* out) {
  *out << window.size.width() << "x" << window.size.height() << (window.limited ? " limited" : "");
}

class PageFits : public PageTest, public ::testing::WithParamInterface<Window> {
 protected:
  static QRect inParent(const QWidget* widget) { return widget->geometry(); }
  static std::string shown(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
  }
  // Whether `label` shows every line of its text.
  static bool showsAllOf(const QLabel* label) { return label->heightForWidth(label->width()) <= label->height(); }
};

// From the smallest window up, the box with its texts and rows, the note under
// it and "Continue" lie whole inside the page, clear of its sides and of each
// other, and the logo's drawing stays above the box.
TEST_P(PageFits, EveryPartLiesWholeInsideThePageClearOfTheOthers) {
  set(Permission::library, GetParam().limited ? AuthorizationStatus::limited : AuthorizationStatus::authorized);
  openPage();
  page->resize(GetParam().size);
  const QRect inside = page->rect().adjusted(10, 0, -10, 0);
  const QRect box = inParent(page->descriptionView());
  const QRect button = inParent(page->continueButton());
  EXPECT_TRUE(inside.contains(box)) << shown(box);
  EXPECT_TRUE(inside.contains(button)) << shown(button);
  EXPECT_FALSE(box.intersects(button));

  const QRect boxInside(QPoint(0, 0), box.size());
  for (const QLabel* label : {page->titleLabel(), page->descriptionLabel()}) {
    EXPECT_TRUE(boxInside.contains(inParent(label))) << label->text().toStdString();
    EXPECT_TRUE(showsAllOf(label)) << label->text().toStdString();
  }
  for (const PermissionCell2* row : {&gallery(), &camera()}) {
    const QRect inBox(row->mapTo(page->descriptionView(), QPoint(0, 0)), row->size());
    EXPECT_TRUE(boxInside.contains(inBox)) << row->textLabel()->text().toStdString();
  }

  const QLabel* note = page->limitedAccessLabel();
  EXPECT_EQ(note->isVisible(), GetParam().limited);
  if (note->isVisible()) {
    EXPECT_TRUE(inside.contains(inParent(note))) << shown(inParent(note));
    EXPECT_TRUE(showsAllOf(note));
    EXPECT_FALSE(inParent(note).intersects(box));
    EXPECT_FALSE(inParent(note).intersects(button));
  }
  if (page->logoImage()->isVisible()) {
    const QRect logo = inParent(page->logoImage());
    EXPECT_TRUE(page->rect().contains(logo)) << shown(logo);
    EXPECT_LE(logo.top() + logo.height() * 2 / 3, box.top()) << shown(logo);
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, PageFits,
                         ::testing::Values(Window{{320, 480}, false}, Window{{320, 480}, true},
                                           Window{{360, 640}, true}, Window{{393, 852}, true},
                                           Window{{1280, 800}, false}),
                         [](const ::testing::TestParamInfo<Window>& info) {
                           return std::to_string(info.param.size.width()) + "x" +
                                  std::to_string(info.param.size.height()) + (info.param.limited ? "Limited" : "");
                         });

TEST_F(PageLook, EveryTextIsTheOneTheUserShouldRead) {
  openPage();
  EXPECT_EQ(page->titleLabel()->text(), "Permissions");
  EXPECT_EQ(page->descriptionLabel()->text(), "To get started, Tempello needs your permissions:");
  EXPECT_EQ(gallery().textLabel()->text(), "Gallery");
  EXPECT_EQ(camera().textLabel()->text(), "Camera");
  EXPECT_EQ(page->continueButton()->text(), "Continue");
}

std::vector<QString> buttonTexts(const QMessageBox& box) {
  std::vector<QString> texts;
  for (const QAbstractButton* button : box.buttons()) texts.push_back(button->text());
  return texts;
}

TEST_F(PageLook, TheConsentDialogsAndTheSettingsAlertSayWhatTheyAskWithTheirButtonsInOrder) {
  const auto cameraConsent = OnboardingDialogs::makeConsentDialog(Permission::camera, nullptr);
  EXPECT_EQ(cameraConsent->text(), "Allow Tempello to use the camera?");
  EXPECT_EQ(buttonTexts(*cameraConsent), (std::vector<QString>{"Don't Allow", "Allow"}));
  EXPECT_EQ(cameraConsent->defaultButton()->text(), "Allow");
  const auto libraryConsent = OnboardingDialogs::makeConsentDialog(Permission::library, nullptr);
  EXPECT_EQ(libraryConsent->text(), "Allow Tempello to keep its videos in your Videos folder?");

  const auto alert = OnboardingDialogs::makeSettingsAlert(nullptr);
  EXPECT_EQ(alert->windowTitle(), "Allow Camera and Gallery access");
  EXPECT_EQ(alert->text(), "Allow Camera and Gallery access");
  EXPECT_TRUE(alert->informativeText().startsWith("Please provide access to the camera"));
  EXPECT_EQ(buttonTexts(*alert), (std::vector<QString>{"Cancel", "Settings"}));
  EXPECT_EQ(alert->escapeButton(), alert->buttons().front());
}

bool near(QColor a, QColor b, int tolerance) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

int pixelsNear(const QImage& image, const QRect& area, QColor colour, int tolerance) {
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) count += near(image.pixelColor(x, y), colour, tolerance);
  }
  return count;
}

// The shell's screenshots take the page as it is drawn offscreen: the artwork
// behind, the logo and the title in the accent colour, the rows' symbols.
TEST_F(PageLook, ThePageDrawsOffscreenWithItsArtwork) {
  set(Permission::library, AuthorizationStatus::authorized);
  openPage();
  const QImage picture = page->grab().toImage();
  ASSERT_EQ(picture.size(), QSize(393, 852) * picture.devicePixelRatio());
  const qreal ratio = picture.devicePixelRatio();
  auto pixels = [ratio](QRect points) {
    return QRect((points.topLeft() * ratio), (points.size() * ratio));
  };
  const QColor accent(74, 248, 189);
  EXPECT_GT(pixelsNear(picture, pixels(page->logoImage()->geometry()), accent, 30), 50);
  const QRect title(page->titleLabel()->mapTo(page.get(), QPoint(0, 0)), page->titleLabel()->size());
  EXPECT_GT(pixelsNear(picture, pixels(title), accent, 60), 10);
  // The background is the artwork's dusk gradient, not the bare black page.
  EXPECT_FALSE(near(picture.pixelColor(pixels(QRect(5, 5, 1, 1)).topLeft()), Qt::black, 6));
  // The camera row's symbol is drawn white once the gallery is granted.
  const QRect symbol(camera().mapTo(page.get(), QPoint(20, 13)), QSize(24, 24));
  EXPECT_GT(pixelsNear(picture, pixels(symbol), Qt::white, 40), 10);
}

}  // namespace
}  // namespace tempello::onboarding::testing
