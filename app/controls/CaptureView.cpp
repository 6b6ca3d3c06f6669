#include "app/controls/CaptureView.h"

#include <QBrush>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QPen>

#include <memory>

#include "app/kit/Colors.h"
#include "app/kit/Fonts.h"
#include "app/kit/Interpolation.h"

namespace tempello {
namespace {

constexpr qreal kSeparatorWidth = 3;
constexpr qreal kSeparatorMargin = 9;  // from the top and from the bottom
constexpr qreal kNarrowedCornerRadius = 10;

QGraphicsSimpleTextItem* makeLabel(const QString& text, const QFont& font, QGraphicsItem* parent) {
  auto* label = new QGraphicsSimpleTextItem(text, parent);
  label->setFont(font);
  label->setBrush(Qt::white);
  return label;
}

}  // namespace

CaptureView::CaptureView(QGraphicsItem* parent)
    : RoundedPanel(parent),
      look_{0, 0, kTranslucentAlpha, toQColor(HVRawColors::surface)},
      captureCaption_(makeLabel(tr("CAPTURE"), systemFont(13, QFont::Light), this)),
      captureValueLabel_(makeLabel(QStringLiteral("00:00:15"), systemFont(16, QFont::Normal), this)),
      outputCaption_(makeLabel(tr("OUTPUT"), systemFont(13, QFont::Light), this)),
      outputValueLabel_(makeLabel(QStringLiteral("00:00:01"), systemFont(16, QFont::Normal), this)),
      separator_(new QGraphicsRectItem(this)) {
  separator_->setPen(Qt::NoPen);
  separator_->setBrush(Qt::white);
  applyLook(look_);
}

void CaptureView::setViewState(ViewState target, std::function<void()> completion) {
  transition_.finish();
  const bool portrait = !isLandscape();
  const QColor surface = toQColor(HVRawColors::surface);
  const QColor background = toQColor(HVRawColors::background);
  const Look wide{0, 0, kTranslucentAlpha, surface};

  if (state_ == ViewState::hidden && target == ViewState::showing) {
    animateTo(portrait ? Look{1, kNarrowedCornerRadius, 1, background} : Look{look_.narrowing, look_.cornerRadius, 1, look_.background},
              ViewState::showing, std::move(completion));
  } else if (state_ == ViewState::hidden && target == ViewState::recording && portrait) {
    animateTo(Look{1, kNarrowedCornerRadius, kTranslucentAlpha, surface}, ViewState::recording, std::move(completion));
  } else if (state_ == ViewState::showing && target == ViewState::recording) {
    look_.alpha = kTranslucentAlpha;
    applyLook(look_);
    state_ = ViewState::recording;
    if (completion) completion();
  } else if ((state_ == ViewState::showing && target == ViewState::hidden) || state_ == ViewState::recording) {
    animateTo(portrait ? wide : Look{look_.narrowing, look_.cornerRadius, kTranslucentAlpha, look_.background},
              ViewState::hidden, std::move(completion));
  } else if (completion) {
    completion();  // nothing to change
  }
}

void CaptureView::setRestingGeometry(const QRectF& rect, qreal screenWidth) {
  rest_ = rect;
  screenWidth_ = screenWidth;
  applyLook(look_);
}

void CaptureView::setValues(const QString& capture, const QString& output) {
  captureValueLabel_->setText(capture);
  outputValueLabel_->setText(output);
  layOut();
}

QString CaptureView::captureText() const { return captureValueLabel_->text(); }

QString CaptureView::outputText() const { return outputValueLabel_->text(); }

void CaptureView::resizeEvent(QGraphicsSceneResizeEvent* event) {
  RoundedPanel::resizeEvent(event);
  layOut();
}

CaptureView::Look CaptureView::mixLooks(const Look& from, const Look& to, double progress) {
  return {mix(from.narrowing, to.narrowing, progress), mix(from.cornerRadius, to.cornerRadius, progress),
          mix(from.alpha, to.alpha, progress), mix(from.background, to.background, progress)};
}

bool CaptureView::isLandscape() const {
  return orientation_ == DeviceOrientation::landscapeLeft || orientation_ == DeviceOrientation::landscapeRight;
}

void CaptureView::animateTo(Look target, ViewState endState, std::function<void()> completion) {
  auto from = std::make_shared<Look>();
  transition_.start({{kAnimationSeconds, [this, from] { *from = look_; },
                      [this, from, target](double progress) { applyLook(mixLooks(*from, target, easeInOut(progress))); },
                      [this, endState, completion = std::move(completion)] {
                        state_ = endState;
                        if (completion) completion();
                      }}});
}

void CaptureView::applyLook(const Look& look) {
  look_ = look;
  setOpacity(look.alpha);
  setBackgroundColor(look.background);
  setCornerRadius(look.cornerRadius);
  if (rest_.isNull()) return;
  const qreal narrowBy = look.narrowing * screenWidth_ / 2.5;
  setGeometry(rest_.adjusted(narrowBy / 2, 0, -narrowBy / 2, 0));
}

// Two halves, each a caption over its value, centred; the rule between them.
void CaptureView::layOut() {
  const QRectF box = rect();
  const qreal half = box.width() / 2;
  separator_->setRect(half - kSeparatorWidth / 2, kSeparatorMargin, kSeparatorWidth,
                      std::max<qreal>(0, box.height() - 2 * kSeparatorMargin));
  const auto placeColumn = [&](QGraphicsSimpleTextItem* caption, QGraphicsSimpleTextItem* value, qreal centreX) {
    const QRectF c = caption->boundingRect();
    const QRectF v = value->boundingRect();
    const qreal top = (box.height() - c.height() - v.height()) / 2;
    caption->setPos(centreX - c.width() / 2, top);
    value->setPos(centreX - v.width() / 2, top + c.height());
  };
  placeColumn(captureCaption_, captureValueLabel_, half / 2);
  placeColumn(outputCaption_, outputValueLabel_, half * 3 / 2);
}

}  // namespace tempello
