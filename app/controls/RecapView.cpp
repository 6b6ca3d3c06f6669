#include "app/controls/RecapView.h"

#include <QGraphicsEllipseItem>
#include <QGraphicsPathItem>
#include <QGraphicsSimpleTextItem>
#include <QPen>

#include <algorithm>
#include <memory>

#include "app/kit/Colors.h"
#include "app/kit/Fonts.h"
#include "app/kit/Interpolation.h"

namespace tempello {
namespace {

constexpr qreal kCompactCornerRadius = 15;
constexpr qreal kEditorCornerRadius = 25;
constexpr qreal kCompactAlpha = 0.6;
constexpr qreal kEditorTop = 10;           // captions in the open editor
constexpr qreal kIndicatorGap = 4;         // between the captions and the wheel's label
constexpr qreal kWheelHeight = 40;
constexpr qreal kWheelBottom = 6;
constexpr qreal kEffectButtonSide = 36;
constexpr qreal kSeparatorWidth = 2;
constexpr qreal kSeparatorMargin = 12;     // from the compact panel's top and bottom
constexpr qreal kHighlightPadding = 12;    // beside the caption
constexpr qreal kHighlightHeightExtra = 8;
constexpr qreal kFramesCaptionShift = 5;
constexpr qreal kDotSide = 10;
constexpr qreal kCounterGap = 8;

const char* const kCaptions[] = {QT_TRANSLATE_NOOP("tempello::RecapView", "FRAMES"), QT_TRANSLATE_NOOP("tempello::RecapView", "INTERVAL"),
                                 QT_TRANSLATE_NOOP("tempello::RecapView", "EFFECTS")};

QGraphicsSimpleTextItem* makeLabel(const QFont& font, const QColor& color, QGraphicsItem* parent) {
  auto* label = new QGraphicsSimpleTextItem(parent);
  label->setFont(font);
  label->setBrush(color);
  return label;
}

QGraphicsPathItem* makeShape(const QColor& color, QGraphicsItem* parent) {
  auto* shape = new QGraphicsPathItem(parent);
  shape->setPen(Qt::NoPen);
  shape->setBrush(color);
  shape->setAcceptedMouseButtons(Qt::NoButton);
  return shape;
}

QPainterPath roundedRect(const QRectF& rect, qreal radius) {
  QPainterPath path;
  path.addRoundedRect(rect, radius, radius);
  return path;
}

// Opacity, and hidden outright when clear so it takes no taps.
void fade(QGraphicsItem* item, qreal alpha) {
  item->setOpacity(alpha);
  item->setVisible(alpha > 0);
}

void centreAt(QGraphicsSimpleTextItem* label, qreal centreX, qreal top) {
  label->setPos(centreX - label->boundingRect().width() / 2, top);
}

QString padded(std::int64_t number) { return QString::number(number).rightJustified(4, QLatin1Char('0')); }

int highestStep(RecapViewSetting setting) {
  switch (setting) {
    case RecapViewSetting::Frames:
      return kFramesHighestStep;
    case RecapViewSetting::Delay:
      return kDelayHighestStep;
    case RecapViewSetting::Effects:
      return kEffectsHighestStep;
  }
  return 0;
}

}  // namespace

RecapView::RecapView(system::SelectionFeedback& feedback, QGraphicsItem* parent)
    : RoundedPanel(parent),
      highlight_(makeShape(Qt::black, this)),
      wheel_(new HVIndicatorView(feedback, this)),
      indicatorLabel_(makeLabel(systemFont(15, QFont::Medium), toQColor(HVRawColors::accent), this)),
      blurButton_(new HVButton(this)),
      trailButton_(new HVButton(this)),
      countLabel_(makeLabel(systemFont(15, QFont::Medium), Qt::white, this)),
      totalLabel_(makeLabel(systemFont(15, QFont::Medium), Qt::white, this)),
      dot_(new QGraphicsEllipseItem(0, 0, kDotSide, kDotSide, this)) {
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    auto* tapTarget = new TapTarget(this);
    const auto setting = static_cast<RecapViewSetting>(i);
    connect(tapTarget, &TapTarget::tapped, this, [this, setting] { selectSetting(setting); });
    columns_[i] = {tapTarget, makeLabel(systemFont(13, QFont::Light), Qt::white, this),
                   makeLabel(systemFont(15, QFont::Medium), Qt::white, this)};
    columns_[i].caption->setText(tr(kCaptions[i]));
  }
  for (auto& separator : separators_) separator = makeShape(Qt::white, this);
  dot_->setPen(Qt::NoPen);
  dot_->setBrush(Qt::white);
  countLabel_->setText(padded(0));
  totalLabel_->setText(padded(0));

  // Taps go to the wheel and the effect buttons before the columns beneath them.
  wheel_->setZValue(1);
  blurButton_->setZValue(2);
  trailButton_->setZValue(2);
  blurButton_->setImages(QStringLiteral("blurUnselected"), QStringLiteral("blurSelected"));
  trailButton_->setImages(QStringLiteral("trailUnselected"), QStringLiteral("trailSelected"));
  blurButton_->setSelected(true);
  connect(blurButton_, &HVButton::tapped, this, &RecapView::selectBlur);
  connect(trailButton_, &HVButton::tapped, this, &RecapView::selectTrailing);
  connect(wheel_, &HVIndicatorView::stepSelected, this, &RecapView::applyStep);

  look_ = compactLook();
  look_.highlightColumn = 0;
  setSetting(setting_);
  redrawWheel();
  applyLook(look_);
}

void RecapView::setCaptureView(CaptureView* captureView) {
  captureView_ = captureView;
  refreshLabels();
}

void RecapView::setRestingGeometry(const QRectF& rect) {
  rest_ = rect;
  applyLook(look_);
}

void RecapView::setViewState(ViewState target, std::function<void()> completion) {
  transition_.finish();
  std::deque<PhasedAnimation::Phase> phases;
  switch (state_) {
    case ViewState::hidden:
      if (target == ViewState::showing) {
        phases.push_back(toLook([this] { return editorLook(true); },
                                [this, completion = std::move(completion)] {
                                  state_ = ViewState::showing;
                                  redrawWheel();
                                  look_.highlightColumn = index(setting_);
                                  paintCaptions(true);
                                  applyLook(look_);
                                  isExpanded_ = !isExpanded_;
                                  setColumnsTouchable(true);
                                  if (completion) completion();
                                }));
        // Then the wheel, its label and the highlight fade in.
        phases.push_back(toLook([this] { return editorLook(false); }, {}));
      } else if (target == ViewState::recording) {
        phases.push_back(enterRecordingPhase(std::move(completion)));
      }
      break;
    case ViewState::showing:
      if (target == ViewState::hidden) {
        phases.push_back(closePhase(std::move(completion)));
      } else if (target == ViewState::recording) {
        phases.push_back(closePhase({}));
        phases.push_back(enterRecordingPhase(std::move(completion)));
      }
      break;
    case ViewState::recording:
      phases.push_back(toLook([this] { return compactLook(); },
                              [this, completion = std::move(completion)] {
                                state_ = ViewState::hidden;
                                setColumnsTouchable(true);
                                if (completion) completion();
                              }));
      break;
  }
  if (phases.empty()) {
    if (completion) completion();  // nothing to change
    return;
  }
  setColumnsTouchable(false);
  transition_.start(std::move(phases));
}

void RecapView::updateProgress(std::int64_t count, std::int64_t total) {
  QMetaObject::invokeMethod(
      this,
      [this, count = padded(count), total = padded(total)] {
        countLabel_->setText(count);
        totalLabel_->setText(total);
        layOut();
      },
      Qt::QueuedConnection);
}

void RecapView::selectSetting(RecapViewSetting setting) {
  transition_.finish();
  switch (state_) {
    case ViewState::hidden: {
      // The time-lapse button waits for the panel to open, as after its own
      // tap: a tap on it meanwhile would open the panel once more and leave
      // the button unselected over an open panel.
      if (timeLapseButton_) {
        timeLapseButton_->setSelected(true);
        timeLapseButton_->setTouchable(false);
      }
      setSetting(setting);
      setViewState(ViewState::showing, [button = timeLapseButton_] {
        if (button) button->setTouchable(true);
      });
      if (captureView_) captureView_->setViewState(ViewState::showing);
      break;
    }
    case ViewState::showing:
      setSetting(setting);
      look_.effectsAlpha = setting == RecapViewSetting::Effects ? 1 : 0;
      applyLook(look_);
      redrawWheel();
      paintCaptions(true);
      transition_.start({toLook(
          [this] {
            Look moved = look_;
            moved.highlightColumn = index(setting_);
            return moved;
          },
          {})});
      break;
    case ViewState::recording:
      break;
  }
}

void RecapView::setPlan(const CapturePlan& plan) {
  if (plan == plan_) return;
  plan_ = plan;
  const bool blur = plan_.slowShutterMode == SlowShutterMode::motionBlur;
  blurButton_->setSelected(blur);
  trailButton_->setSelected(!blur);
  redrawWheel();
  refreshLabels();
  emit planChanged();
}

void RecapView::selectBlur() {
  if (blurButton_->isSelected()) return;
  blurButton_->setSelected(true);
  trailButton_->setSelected(false);
  plan_.slowShutterMode = SlowShutterMode::motionBlur;
  emit planChanged();
}

void RecapView::selectTrailing() {
  if (trailButton_->isSelected()) return;
  trailButton_->setSelected(true);
  blurButton_->setSelected(false);
  plan_.slowShutterMode = SlowShutterMode::lightTrails;
  emit planChanged();
}

void RecapView::tick(double seconds) {
  transition_.tick(seconds);
  wheel_->tick(seconds);
}

void RecapView::finishAnimations() {
  // A completion may start another change; a few rounds settle any chain of them.
  for (int round = 0; round < 8 && isAnimating(); ++round) {
    transition_.finish();
    wheel_->finishAnimations();
  }
}

void RecapView::resizeEvent(QGraphicsSceneResizeEvent* event) {
  RoundedPanel::resizeEvent(event);
  layOut();
}

RecapView::Look RecapView::mixLooks(const Look& from, const Look& to, double progress) {
  const auto m = [progress](qreal a, qreal b) { return mix(a, b, progress); };
  return {m(from.expansion, to.expansion),
          m(from.cornerRadius, to.cornerRadius),
          m(from.alpha, to.alpha),
          mix(from.background, to.background, progress),
          m(from.framesValueAlpha, to.framesValueAlpha),
          m(from.otherValuesAlpha, to.otherValuesAlpha),
          m(from.otherCaptionsAlpha, to.otherCaptionsAlpha),
          m(from.firstSeparatorAlpha, to.firstSeparatorAlpha),
          m(from.secondSeparatorAlpha, to.secondSeparatorAlpha),
          m(from.captionLift, to.captionLift),
          m(from.editorAlpha, to.editorAlpha),
          m(from.effectsAlpha, to.effectsAlpha),
          m(from.countersAlpha, to.countersAlpha),
          m(from.framesCaptionShift, to.framesCaptionShift),
          m(from.highlightColumn, to.highlightColumn)};
}

RecapView::Look RecapView::compactLook() const {
  return {0, kCompactCornerRadius, kCompactAlpha, toQColor(HVRawColors::surface), 1, 1, 1, 1, 1, 0, 0, 0, 0, 0,
          look_.highlightColumn};
}

// The open editor; `faded` while it grows, before the wheel and its companions fade in.
RecapView::Look RecapView::editorLook(bool faded) const {
  const qreal editor = faded ? 0 : 1;
  const qreal effects = setting_ == RecapViewSetting::Effects ? editor : 0;
  return {1,      kEditorCornerRadius, 1, toQColor(HVRawColors::background), 0, 0, 1, 0, 0, 1, editor, effects, 0, 0,
          static_cast<qreal>(index(setting_))};
}

RecapView::Look RecapView::recordingLook() const {
  return {0, kCompactCornerRadius, 1, toQColor(HVRawColors::surface), 0, 0, 0, 1, 0, 0, 0, 0, 1, 1,
          look_.highlightColumn};
}

PhasedAnimation::Phase RecapView::toLook(std::function<Look()> target, std::function<void()> end) {
  auto from = std::make_shared<Look>();
  auto to = std::make_shared<Look>();
  return {kAnimationSeconds,
          [this, from, to, target = std::move(target)] {
            *from = look_;
            *to = target();
          },
          [this, from, to](double progress) { applyLook(mixLooks(*from, *to, easeInOut(progress))); }, std::move(end)};
}

PhasedAnimation::Phase RecapView::closePhase(std::function<void()> end) {
  return toLook(
      [this] {
        paintCaptions(false);
        return compactLook();
      },
      [this, end = std::move(end)] {
        state_ = ViewState::hidden;
        isExpanded_ = !isExpanded_;
        setColumnsTouchable(true);
        if (end) end();
      });
}

PhasedAnimation::Phase RecapView::enterRecordingPhase(std::function<void()> completion) {
  return toLook([this] { return recordingLook(); },
                [this, completion = std::move(completion)] {
                  state_ = ViewState::recording;
                  setColumnsTouchable(true);
                  if (completion) completion();
                });
}

void RecapView::applyLook(const Look& look) {
  look_ = look;
  setOpacity(look.alpha);
  setBackgroundColor(look.background);
  setCornerRadius(look.cornerRadius);
  if (!rest_.isNull()) {
    const qreal width = look.expansion * kExpandWidth;
    const qreal height = look.expansion * kExpandHeight;
    setGeometry(rest_.adjusted(-width / 2, -height, width / 2, 0));
  }
  layOut();
}

void RecapView::layOut() {
  const Look& look = look_;
  const QRectF box = rect();
  const qreal columnWidth = box.width() / 3;
  const qreal compactHeight = box.height() - look.expansion * kExpandHeight;

  // Columns: the caption over its value, the pair centred, or the caption lifted to the top.
  const qreal captionHeight = columns_[0].caption->boundingRect().height();
  const qreal valueHeight = columns_[0].value->boundingRect().height();
  const qreal captionTop = mix((box.height() - captionHeight - valueHeight) / 2, kEditorTop, look.captionLift);
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    const Column& column = columns_[i];
    const qreal centreX = (i + 0.5) * columnWidth;
    column.tapTarget->setGeometry(i * columnWidth, 0, columnWidth, box.height());
    centreAt(column.caption, centreX, captionTop);
    centreAt(column.value, centreX, captionTop + captionHeight);
    const bool frames = i == index(RecapViewSetting::Frames);
    fade(column.caption, frames ? 1 : look.otherCaptionsAlpha);
    fade(column.value, frames ? look.framesValueAlpha : look.otherValuesAlpha * look.otherCaptionsAlpha);
  }
  // While recording FRAMES stands alone, beside the counters.
  QGraphicsSimpleTextItem* framesCaption = columns_[0].caption;
  framesCaption->setPos(framesCaption->x() + kFramesCaptionShift * look.framesCaptionShift,
                        mix(captionTop, (box.height() - captionHeight) / 2, look.framesCaptionShift));

  const qreal separatorHeight = std::max<qreal>(0, compactHeight - 2 * kSeparatorMargin);
  for (std::size_t i = 0; i < separators_.size(); ++i) {
    const QRectF bar((i + 1) * columnWidth - kSeparatorWidth / 2, (box.height() - separatorHeight) / 2,
                     kSeparatorWidth, separatorHeight);
    separators_[i]->setPath(roundedRect(bar, 2));
    fade(separators_[i], i == 0 ? look.firstSeparatorAlpha : look.secondSeparatorAlpha);
  }

  // The editor: the wheel's label under the captions, the wheel at the bottom, the effect
  // buttons in the wheel's side insets, the highlight behind the edited caption.
  centreAt(indicatorLabel_, box.width() / 2, kEditorTop + captionHeight + kIndicatorGap);
  fade(indicatorLabel_, look.editorAlpha);
  const QRectF wheelRect(0, box.height() - kWheelBottom - kWheelHeight, box.width(), kWheelHeight);
  wheel_->setGeometry(wheelRect);
  fade(wheel_, look.editorAlpha);
  const QSizeF buttonSize(kEffectButtonSide, kEffectButtonSide);
  const qreal buttonTop = wheelRect.center().y() - kEffectButtonSide / 2;
  blurButton_->setGeometry(QRectF(QPointF(kEffectsWheelInset / 2 - kEffectButtonSide / 2, buttonTop), buttonSize));
  trailButton_->setGeometry(
      QRectF(QPointF(box.width() - kEffectsWheelInset / 2 - kEffectButtonSide / 2, buttonTop), buttonSize));
  fade(blurButton_, look.effectsAlpha);
  fade(trailButton_, look.effectsAlpha);

  const auto highlighted = static_cast<std::size_t>(std::clamp(qRound(look.highlightColumn), 0, 2));
  const qreal highlightWidth = columns_[highlighted].caption->boundingRect().width() + 2 * kHighlightPadding;
  const qreal highlightHeight = captionHeight + kHighlightHeightExtra;
  const QRectF highlightRect((look.highlightColumn + 0.5) * columnWidth - highlightWidth / 2,
                             captionTop + captionHeight / 2 - highlightHeight / 2, highlightWidth, highlightHeight);
  highlight_->setPath(roundedRect(highlightRect, 12));
  fade(highlight_, look.editorAlpha);

  // Counters right of the first separator: count • total.
  const qreal countWidth = countLabel_->boundingRect().width();
  const qreal totalWidth = totalLabel_->boundingRect().width();
  const qreal rowWidth = countWidth + totalWidth + kDotSide + 2 * kCounterGap;
  const qreal rowLeft = (columnWidth + box.width()) / 2 - rowWidth / 2;
  const qreal middle = box.height() / 2;
  const qreal counterHeight = countLabel_->boundingRect().height();
  countLabel_->setPos(rowLeft, middle - counterHeight / 2);
  dot_->setPos(rowLeft + countWidth + kCounterGap, middle - kDotSide / 2);
  totalLabel_->setPos(rowLeft + countWidth + 2 * kCounterGap + kDotSide, middle - counterHeight / 2);
  for (QGraphicsItem* counter : std::initializer_list<QGraphicsItem*>{countLabel_, dot_, totalLabel_}) {
    fade(counter, look.countersAlpha);
  }
}

void RecapView::setColumnsTouchable(bool touchable) {
  for (const Column& column : columns_) column.tapTarget->setTouchable(touchable);
}

void RecapView::setSetting(RecapViewSetting setting) {
  setting_ = setting;
  wheel_->setSideInsets(setting == RecapViewSetting::Effects ? kEffectsWheelInset : kWheelInset);
  refreshLabels();
}

// The caption being edited in the accent colour over the highlight, the others white.
void RecapView::paintCaptions(bool highlightEdited) {
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    const bool edited = highlightEdited && i == index(setting_);
    columns_[i].caption->setBrush(edited ? toQColor(HVRawColors::accent) : QColor(Qt::white));
  }
}

void RecapView::redrawWheel() {
  wheel_->drawTicks(highestStep(setting_));
  switch (setting_) {
    case RecapViewSetting::Frames:
      wheel_->showStep(stepForFrames(plan_.nframes, plan_.frameRate));
      break;
    case RecapViewSetting::Delay:
      wheel_->showStep(static_cast<double>(plan_.delay));
      break;
    case RecapViewSetting::Effects:
      wheel_->showStep(static_cast<double>(plan_.longExposureTime));
      break;
  }
}

void RecapView::applyStep(int step) {
  const CapturePlan before = plan_;
  switch (setting_) {
    case RecapViewSetting::Frames:
      plan_.nframes = framesForStep(step, plan_.frameRate);
      break;
    case RecapViewSetting::Delay:
      plan_.delay = step;
      break;
    case RecapViewSetting::Effects:
      plan_.longExposureTime = step;
      break;
  }
  refreshLabels();
  if (plan_ != before) emit planChanged();
}

// The column values, the wheel's label for the current setting and the readout's durations,
// all from the plan.
void RecapView::refreshLabels() {
  const QString frames = QString::number(plan_.nframes);
  const QString delay = QString::fromStdString(delayLabel(plan_.delay));
  const QString exposure = QString::fromStdString(longExposureLabel(plan_.longExposureTime));
  columns_[index(RecapViewSetting::Frames)].value->setText(frames);
  columns_[index(RecapViewSetting::Delay)].value->setText(delay);
  columns_[index(RecapViewSetting::Effects)].value->setText(exposure);
  const QString labels[] = {frames, delay, exposure};
  indicatorLabel_->setText(labels[index(setting_)]);
  layOut();
  if (captureView_) {
    captureView_->setValues(QString::fromStdString(formatDuration(captureDurationSeconds(plan_))),
                            QString::fromStdString(formatDuration(outputDurationSeconds(plan_))));
  }
}

}  // namespace tempello
