#include "app/gallery/GalleryViewController.h"

#include "app/kit/Colors.h"
#include "app/gallery/BottomBar.h"
#include "app/gallery/TopBar.h"
#include "app/gallery/VideoCollectionCell.h"
#include "app/gallery/VideoGridModel.h"
#include "app/model/AppDelegate.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollBar>
#include <QScroller>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace tempello::gallery {

namespace {

constexpr int kPortraitColumns = 3;
constexpr int kLandscapeColumns = 7;
constexpr int kCellSpacing = 1;
// The top bar takes this share of the window's height.
constexpr int kPortraitTopBarShare = 10;
constexpr int kLandscapeTopBarShare = 7;
// How far below its place the bottom bar waits out of selection mode.
constexpr int kBottomBarHiddenOffset = 100;
constexpr int kBarAnimationMs = 200;

bool askToDelete(QWidget* parent, int count) {
  QMessageBox question(QMessageBox::Question, GalleryViewController::tr("Delete videos"),
                       count == 1 ? GalleryViewController::tr("Delete this video?")
                                  : GalleryViewController::tr("Delete %n videos?", nullptr, count),
                       QMessageBox::NoButton, parent);
  QPushButton* remove = question.addButton(GalleryViewController::tr("Delete"), QMessageBox::DestructiveRole);
  question.setDefaultButton(question.addButton(QMessageBox::Cancel));
  question.exec();
  return question.clickedButton() == remove;
}

QWidget* makeEmptyState(QWidget* parent) {
  auto* state = new QWidget(parent);
  state->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* title = new QLabel(GalleryViewController::tr("No videos yet"), state);
  title->setObjectName("emptyTitle");
  title->setStyleSheet("color: white; font-size: 20px; font-weight: bold;");
  auto* hint = new QLabel(GalleryViewController::tr("Videos you record appear here."), state);
  hint->setObjectName("emptyHint");
  hint->setStyleSheet("color: rgb(170, 170, 170); font-size: 15px;");
  auto* column = new QVBoxLayout(state);
  column->addStretch();
  for (QLabel* label : {title, hint}) {
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    column->addWidget(label);
  }
  column->addStretch();
  return state;
}

}  // namespace

GalleryViewController::GalleryViewController(HVVideoAccessManager& manager, ShareHook share, QWidget* parent)
    : QWidget(parent),
      manager_(manager),
      share_(std::move(share)),
      topBar_(new TopBar(this)),
      bottomBar_(new BottomBar(this)),
      collectionView_(new QListView(this)),
      model_(new VideoGridModel(manager, this)),
      cell_(new VideoCollectionCell(this)),
      emptyState_(makeEmptyState(this)),
      bottomBarAnimation_(new QPropertyAnimation(bottomBar_, "pos", this)) {
  connect(&AppDelegate::shared(), &AppDelegate::restrictOrientationChanged, this,
          &GalleryViewController::layoutParts);
  confirm = [this](int count) { return askToDelete(this, count); };

  QPalette dark = palette();
  for (const auto role : {QPalette::Window, QPalette::Base}) dark.setColor(role, toQColor(HVRawColors::surface));
  setPalette(dark);
  setAutoFillBackground(true);

  collectionView_->setObjectName("collectionView");
  collectionView_->setModel(model_);
  collectionView_->setItemDelegate(cell_);
  collectionView_->setViewMode(QListView::IconMode);
  collectionView_->setMovement(QListView::Static);
  collectionView_->setResizeMode(QListView::Adjust);
  collectionView_->setFlow(QListView::LeftToRight);
  collectionView_->setWrapping(true);
  collectionView_->setUniformItemSizes(true);
  collectionView_->setSpacing(0);
  collectionView_->setFrameShape(QFrame::NoFrame);
  collectionView_->setSelectionMode(QAbstractItemView::NoSelection);
  collectionView_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  collectionView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The columns fill the whole width; a scroll bar would take some of it.
  collectionView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  collectionView_->setPalette(dark);
  collectionView_->installEventFilter(this);
  // Focus given to the screen goes to the grid, where the keys act.
  setFocusProxy(collectionView_);
  QScroller::grabGesture(collectionView_->viewport(), QScroller::TouchGesture);

  emptyState_->setObjectName("emptyState");
  bottomBar_->raise();
  bottomBarAnimation_->setDuration(kBarAnimationMs);
  bottomBarAnimation_->setEasingCurve(QEasingCurve::InOutQuad);

  connect(topBar_->selectLabel(), &QPushButton::clicked, this, &GalleryViewController::selectTapped);
  connect(topBar_->toCameraButton(), &QToolButton::clicked, this, &GalleryViewController::cameraRequested);
  connect(bottomBar_->trashButton(), &QToolButton::clicked, this, &GalleryViewController::trashTapped);
  connect(bottomBar_->shareButton(), &QToolButton::clicked, this, &GalleryViewController::shareTapped);
  connect(collectionView_, &QListView::clicked, this, &GalleryViewController::cellTapped);
  connect(collectionView_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) {
            if (current.isValid()) currentVideo_ = current.data(VideoGridModel::IdentifierRole).toString();
          });
  connect(collectionView_->verticalScrollBar(), &QScrollBar::valueChanged, this,
          &GalleryViewController::scheduleVisibleCheck);
  for (const auto rowsChanged : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
    connect(model_, rowsChanged, this, [this] {
      updateEmptyState();
      scheduleVisibleCheck();
    });
  }
  connect(model_, &QAbstractItemModel::modelReset, this, [this] {
    updateEmptyState();
    scheduleVisibleCheck();
  });
  updateEmptyState();
}

GalleryViewController::~GalleryViewController() = default;

int GalleryViewController::columns() const {
  return AppDelegate::shared().landscapeLayout(size()) ? kLandscapeColumns : kPortraitColumns;
}

void GalleryViewController::viewWillAppear() {
  manager_.setCurrentVCDisplayed(VCDisplayed::gallery);
  reloadData();
  if (const QModelIndex current = collectionView_->currentIndex(); current.isValid()) collectionView_->scrollTo(current);
  collectionView_->setFocus();
}

void GalleryViewController::focusVideo(const QString& localIdentifier) {
  currentVideo_ = localIdentifier;
  restoreCurrentVideo(localIdentifier);
}

void GalleryViewController::restoreCurrentVideo(const QString& localIdentifier) {
  if (localIdentifier.isEmpty()) return;
  const int rows = model_->rowCount();
  const std::optional<std::int64_t> position = manager_.positionOf(localIdentifier);
  if (!position || rows == 0) return;
  // The shown part leads the whole list: a video beyond it is older than
  // every cell, and the last cell is the nearest.
  const int row = static_cast<int>(std::min<std::int64_t>(*position, rows - 1));
  collectionView_->selectionModel()->setCurrentIndex(model_->index(row), QItemSelectionModel::NoUpdate);
}

void GalleryViewController::viewWillDisappear() { setSelecting(std::nullopt); }

void GalleryViewController::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!event->spontaneous()) viewWillAppear();
}

void GalleryViewController::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (!event->spontaneous()) viewWillDisappear();
}

void GalleryViewController::resizeEvent(QResizeEvent*) { layoutParts(); }

void GalleryViewController::layoutParts() {
  const bool landscape = AppDelegate::shared().landscapeLayout(size());
  const int topBarHeight = height() / (landscape ? kLandscapeTopBarShare : kPortraitTopBarShare);
  topBar_->setGeometry(0, 0, width(), topBarHeight);
  const QRect grid(0, topBarHeight, width(), height() - topBarHeight);
  // Each layout cell is the square plus the spacing on its right and below.
  // The list view wraps a line whose cells reach its last pixel column, so it
  // is one spacing wider than the window: the last column's spacing lies
  // outside, and a 390-wide window takes three 129-point squares.
  collectionView_->setGeometry(grid.adjusted(0, 0, kCellSpacing, 0));
  emptyState_->setGeometry(grid);
  const int side = std::max(1, grid.width() / columns() - kCellSpacing);
  cell_->setSide(side);
  collectionView_->setGridSize(QSize(side + kCellSpacing, side + kCellSpacing));
  bottomBarAnimation_->stop();
  bottomBar_->setGeometry(0, bottomBarY(bottomBarShown_), width(), BottomBar::kHeight);
  scheduleVisibleCheck();
}

int GalleryViewController::bottomBarY(bool shown) const {
  return height() - BottomBar::kHeight + (shown ? 0 : kBottomBarHiddenOffset);
}

void GalleryViewController::showBottomBar(bool shown, bool animated) {
  bottomBarShown_ = shown;
  bottomBarAnimation_->stop();
  const QPoint target(0, bottomBarY(shown));
  if (!animated) {
    bottomBar_->move(target);
    return;
  }
  bottomBarAnimation_->setStartValue(bottomBar_->pos());
  bottomBarAnimation_->setEndValue(target);
  bottomBarAnimation_->start();
}

void GalleryViewController::finishAnimations() {
  if (bottomBarAnimation_->state() == QAbstractAnimation::Running) {
    bottomBarAnimation_->setCurrentTime(bottomBarAnimation_->duration());
  }
}

void GalleryViewController::selectTapped() { setSelecting(isSelecting_ ? !*isSelecting_ : true); }

void GalleryViewController::setSelecting(std::optional<bool> selecting) {
  isSelecting_ = selecting;
  // Taps pick cells only in selection mode; becoming none leaves the bars.
  collectionView_->setSelectionMode(selecting == true ? QAbstractItemView::MultiSelection
                                                      : QAbstractItemView::NoSelection);
  if (!selecting) return;
  topBar_->selectLabel()->setText(*selecting ? tr("Cancel") : tr("Select"));
  showBottomBar(*selecting, true);
  // Leaving selection mode shows every cell unpicked again.
  if (!*selecting) reloadData();
}

std::vector<std::int64_t> GalleryViewController::pickedItems() const {
  std::vector<std::int64_t> items;
  for (const QModelIndex& index : collectionView_->selectionModel()->selectedIndexes()) items.push_back(index.row());
  std::sort(items.begin(), items.end());
  return items;
}

void GalleryViewController::trashTapped() {
  const std::vector<std::int64_t> picked = pickedItems();
  // The user's footage goes only when they say so; with nothing picked the
  // deletion does nothing but end selection mode.
  if (!picked.empty() && !(confirm && confirm(static_cast<int>(picked.size())))) return;
  QPointer<GalleryViewController> self(this);
  manager_.deleteVideos(picked, DeletionCaller::gallery, [self](bool) {
    // Whatever the result; the grid itself changes when the library's notice
    // of the deletion comes back through the video list.
    if (self && self->isSelecting_) self->setSelecting(!*self->isSelecting_);
  });
}

void GalleryViewController::shareTapped() {
  std::vector<std::filesystem::path> files;
  for (const std::int64_t item : pickedItems()) {
    if (const std::optional<UrlAssetVideo> video = manager_.shownAt(item)) files.push_back(video->url);
  }
  if (files.empty() || !share_) return;
  share_(std::move(files));
}

void GalleryViewController::cellTapped(const QModelIndex& index) {
  // In selection mode the grid's own selection has already toggled the pick.
  if (isSelecting_ == true || !index.isValid()) return;
  lastIndex_ = index.row();
  emit videoTapped(index.row());
}

bool GalleryViewController::eventFilter(QObject* watched, QEvent* event) {
  if (watched != collectionView_ || event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  const QModelIndex current = collectionView_->currentIndex();
  switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (isSelecting_ == true && current.isValid()) {
        collectionView_->selectionModel()->select(current, QItemSelectionModel::Toggle);
      } else {
        cellTapped(current);
      }
      return true;
    case Qt::Key_Delete:
      if (isSelecting_ != true) return false;
      trashTapped();
      return true;
    case Qt::Key_Escape:
      // Back as the top bar goes: out of selection mode, else to the camera.
      if (isSelecting_ == true) {
        selectTapped();
      } else {
        emit cameraRequested();
      }
      return true;
    default:
      return false;
  }
}

void GalleryViewController::reloadData() {
  // Showing the list again keeps the place the user scrolled to, and the
  // keyboard's current cell on its video.
  const int scrolled = collectionView_->verticalScrollBar()->value();
  const QString current = currentVideo_;
  model_->reloadData();
  collectionView_->doItemsLayout();
  collectionView_->verticalScrollBar()->setValue(scrolled);
  restoreCurrentVideo(current);
}

void GalleryViewController::deleteItems(const std::vector<int>& items, std::function<void()> finished) {
  model_->deleteItems(items);
  if (finished) finished();
}

void GalleryViewController::insertItems(const std::vector<int>& items, std::function<void()> finished) {
  model_->insertItems(items);
  if (finished) finished();
}

void GalleryViewController::updateEmptyState() { emptyState_->setVisible(model_->rowCount() == 0); }

void GalleryViewController::scheduleVisibleCheck() {
  if (visibleCheckScheduled_) return;
  visibleCheckScheduled_ = true;
  QTimer::singleShot(0, this, [this] {
    visibleCheckScheduled_ = false;
    loadPageForVisibleCells();
  });
}

void GalleryViewController::loadPageForVisibleCells() {
  if (!isVisible()) return;
  // The list ignores positions before its next page's trigger, so telling it
  // of the last cell in view stands for every cell coming into view.
  if (const int last = lastVisibleRow(); last >= 0) manager_.loadNextPage(last);
}

int GalleryViewController::lastVisibleRow() const {
  // Rows run down the grid in order: find the last whose cell starts above
  // the viewport's bottom edge.
  const int viewportHeight = collectionView_->viewport()->height();
  int below = model_->rowCount();  // first row known to start below the viewport
  int above = -1;                  // last row known to start inside or above it
  while (below - above > 1) {
    const int middle = above + (below - above) / 2;
    if (collectionView_->visualRect(model_->index(middle)).top() < viewportHeight) {
      above = middle;
    } else {
      below = middle;
    }
  }
  return above;
}

}  // namespace tempello::gallery
