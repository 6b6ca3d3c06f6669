#include "app/controls/HVHistogramView.h"

#include <QPainter>
#include <QPainterPath>

#include "app/kit/Colors.h"

namespace tempello {

namespace {

constexpr double kCornerRadius = 5;
constexpr double kBackgroundAlpha = 0.7;
constexpr double kBarAlpha = 0.6;
constexpr double kMargin = 10;
// The tallest bar leaves this much room above it.
constexpr double kHeadroom = 10;

// One vertical line per bin, standing on the bottom edge: bin i at x = i + margin.
void drawChannel(QPainter& painter, const analysis::HistogramBins& values, RawColor color) {
  const auto lengths = analysis::barLengths(values, HVHistogramView::histogramHeight - kHeadroom);
  QPainterPath bars;
  for (std::size_t bin = 0; bin < lengths.size(); ++bin) {
    const double x = static_cast<double>(bin) + kMargin;
    bars.moveTo(x, HVHistogramView::histogramHeight);
    bars.lineTo(x, HVHistogramView::histogramHeight - lengths[bin]);
  }
  QColor stroke = toQColor(color);
  stroke.setAlphaF(kBarAlpha);
  // Flat ends: a bar of length 0 leaves no mark.
  painter.strokePath(bars, QPen(stroke, 1, Qt::SolidLine, Qt::FlatCap));
}

}  // namespace

HVHistogramView::HVHistogramView(system::SelectionFeedback& feedback, QGraphicsItem* parent)
    : TapTarget(parent), feedbackGenerator_(feedback) {
  resize(histogramWidth, histogramHeight);
  setFlag(ItemClipsToShape);
  hide();
  connect(this, &TapTarget::tapped, this, &HVHistogramView::didTapHisoView);
}

void HVHistogramView::setHistoData(const analysis::HistoData& data) {
  histoData_ = data;
  update();
}

QPainterPath HVHistogramView::shape() const {
  QPainterPath path;
  path.addRoundedRect(rect(), kCornerRadius, kCornerRadius);
  return path;
}

void HVHistogramView::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  const QPainterPath outline = shape();
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->fillPath(outline, QColor::fromRgbF(0, 0, 0, kBackgroundAlpha));
  painter->setClipPath(outline);
  // Bars on whole points stay one pixel wide and sharp.
  painter->setRenderHint(QPainter::Antialiasing, false);
  if (lumaOn_) {
    drawChannel(*painter, analysis::lumaBins(histoData_), HVRawColors::white);
  } else {
    drawChannel(*painter, histoData_.red, histogramRed);
    drawChannel(*painter, histoData_.green, histogramGreen);
    drawChannel(*painter, histoData_.blue, histogramBlue);
  }
  painter->restore();
}

void HVHistogramView::didTapHisoView() {
  feedbackGenerator_.selectionChanged();
  lumaOn_ = !lumaOn_;
}

}  // namespace tempello
