#include "app/camera/CameraScreenLayout.h"

#include "app/camera/HVFinderView.h"
#include "app/controls/HVBottomBar.h"
#include "app/kit/ScreenMetrics.h"
#include "app/model/Palette.h"

#include <algorithm>

namespace tempello {

namespace {

constexpr double kTopBarHeight = 40;
constexpr double kMenuBarHeight = 50;
constexpr QSizeF kStackViewSize{200, 50};
constexpr QSizeF kDelayViewSize{100, 100};
constexpr QSizeF kLevelSize{HVFinderView::kSide, HVFinderView::kSide};
constexpr double kCaptureViewHeight = 50;
constexpr double kRecapViewHeight = 60;
constexpr double kRecapViewMaxWidth = 300;
constexpr double kRecapViewSideRoom = 80;  // leaves room for the open editor's growth
constexpr double kRecapViewGrowth = 50;    // in height, while the editor is open
constexpr double kPanelGap = 20;
constexpr QSizeF kHistogramSize{276, 60};

QRectF centredOn(QPointF centre, QSizeF size) {
  return {centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height()};
}

}  // namespace

CameraScreenGeometry cameraScreenGeometry(QSizeF screen, double safeTop, VideoFormaSelected format,
                                          LayoutStage stage) {
  const double width = screen.width();
  const bool cine4k = format == VideoFormaSelected::cine4k;
  const bool atLoad = stage == LayoutStage::atLoad;
  CameraScreenGeometry geometry;
  geometry.shortSide = screenShortSide(screen);
  geometry.smallScreen = isSmallScreen(screen);

  geometry.topBar = QRectF(0, safeTop, width, kTopBarHeight);

  // The menu bar lies over the preview's bottom edge when the preview reaches
  // down that far, and under the preview otherwise.
  const bool menuOverPreview = atLoad ? (geometry.smallScreen || cine4k) : cine4k;
  const double bottomInset = (!atLoad && cine4k) ? 16 : 24;
  const bool previewAtSafeTop = cine4k || (atLoad && geometry.smallScreen);
  const double previewTop = previewAtSafeTop ? safeTop : geometry.topBar.bottom();

  // Portrait, as wide as the screen, unless the bars under it would not fit.
  const double aspect = cine4k ? 16.0 / 9.0 : 4.0 / 3.0;
  const double spaceUnder = (menuOverPreview ? 0 : kMenuBarHeight) + HVBottomBar::minimumHeight() + bottomInset;
  const double roomForPreview = std::max(0.0, screen.height() - previewTop - spaceUnder);
  const bool givesWay = width * aspect > roomForPreview;
  const double previewHeight = givesWay ? roomForPreview : width * aspect;
  const double previewWidth = givesWay ? previewHeight / aspect : width;
  geometry.preview = QRectF((width - previewWidth) / 2, previewTop, previewWidth, previewHeight);

  const double menuTop = menuOverPreview ? geometry.preview.bottom() - kMenuBarHeight : geometry.preview.bottom();
  geometry.menuBar = QRectF(0, menuTop, width, kMenuBarHeight);

  const double bottomBarTop = geometry.menuBar.bottom();
  geometry.bottomBar = QRectF(0, bottomBarTop, width, std::max(0.0, screen.height() - bottomInset - bottomBarTop));

  geometry.wheelLowered = QRectF(0, geometry.menuBar.bottom() - HVDimensions::barHeight, width, HVDimensions::barHeight);
  geometry.wheelRaised = geometry.wheelLowered.translated(0, -geometry.menuBar.height());

  // The readout and the setup panel float over the preview's bottom, clear of
  // the raised wheel, never above the top bar; the readout is as wide as the
  // preview, which is narrower than a landscape window.
  const double readoutTop = std::max(geometry.topBar.bottom(), geometry.wheelRaised.top() - kCaptureViewHeight);
  geometry.captureView = QRectF(geometry.preview.left(), readoutTop, geometry.preview.width(), kCaptureViewHeight);
  const double recapWidth = std::min(kRecapViewMaxWidth, width - kRecapViewSideRoom);
  const double recapTop = std::max(geometry.topBar.bottom(), readoutTop - kPanelGap - kRecapViewHeight);
  geometry.recapView = QRectF((width - recapWidth) / 2, recapTop, recapWidth, kRecapViewHeight);
  geometry.histogramView = QRectF((width - kHistogramSize.width()) / 2,
                                  geometry.captureView.bottom() - kHistogramSize.height(), kHistogramSize.width(),
                                  kHistogramSize.height());

  // After a change to cine 4K, and whenever the bottom bar has no room to spare,
  // the toggles sit over the preview above the open setup panel, or at the
  // preview's top when there is no room for that.
  const bool stackOverPreview = (!atLoad && cine4k) || givesWay;
  const double stackOverPanel = std::max(geometry.preview.top(), recapTop - kRecapViewGrowth - 10 - kStackViewSize.height());
  const double stackTop = stackOverPreview ? stackOverPanel : geometry.menuBar.bottom() + 10;
  geometry.stackView = QRectF((width - kStackViewSize.width()) / 2, stackTop, kStackViewSize.width(),
                              kStackViewSize.height());

  geometry.delayView = centredOn(geometry.preview.center(), kDelayViewSize);

  // The level stands at the preview's centre. Where the setup panel comes up
  // that far (a small window), it moves up to the middle of the preview left
  // above the panel, under the toggles when they lie over the preview, so that
  // its line does not run through the panel's captions.
  const double levelSide = kLevelSize.height();
  double levelCentreY = geometry.preview.center().y();
  if (levelCentreY + levelSide / 2 > recapTop) {
    const double bandTop = stackOverPreview ? std::max(geometry.preview.top(), geometry.stackView.bottom())
                                            : geometry.preview.top();
    levelCentreY = std::max(geometry.preview.top() + levelSide / 2, (bandTop + recapTop) / 2);
  }
  geometry.level = centredOn(QPointF(geometry.preview.center().x(), levelCentreY), kLevelSize);
  return geometry;
}

}  // namespace tempello
