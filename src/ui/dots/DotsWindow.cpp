/*
 * Keeps an off-screen RGB32 picture of every channel's step dots and channel dot, and copies it to
 * the screen in paintEvent. Intensities live in each channel's atomic dots array, read with
 * relaxed ordering; the last entry, at index kSteps, is the channel dot. Tick lets DecayDot lower
 * each intensity and repaints only the cells it reports as changed, asking for a repaint only if
 * something changed. FitSize rebuilds the picture whenever the channel count or the cell size
 * gives a new window size, and PaintAll redraws every cell from the current intensities.
 */
#include "ui/dots/DotsWindow.h"

#include <QMouseEvent>
#include <QPainter>

#include "engine/Engine.h"
#include "ui/controls/UiHelpers.h"

TDotsWindow::TDotsWindow(const TSideWindowHost& host)
    : TSideWindow(host.mainWindow, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), host_(host), engine_(*host.engine) {
  setObjectName("VisualForm");
  setWindowTitle("Visual");
  // The window can be marked opaque because paintEvent covers every exposed rectangle from the
  // picture, so Qt need not clear the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Tracking makes mouseMoveEvent fire with no button held, which is what shows the channel-name
  // hint on hover.
  setMouseTracking(true);
  FitSize();
}

std::unique_ptr<TSideWindow> TDotsWindow::Make(const TSideWindowHost& host) { return std::make_unique<TDotsWindow>(host); }

void TDotsWindow::FitSize() {
  const QSize size(geometry_.WindowWidth(), geometry_.WindowHeight(engine_.Song().ChannelCount()));
  setFixedSize(size);
  // The picture is recreated and fully repainted only when the size changes; otherwise it keeps
  // its contents.
  if (picture_.size() != size) {
    picture_ = QImage(size, QImage::Format_RGB32);
    picture_.fill(Qt::black);
    PaintAll();
  }
}

void TDotsWindow::ChannelsChanged() {
  FitSize();
  update();
}

void TDotsWindow::PaintCell(const TGridRect& cell, int intensity, uint32_t channelColour) {
  const uint32_t colour = DotColour(intensity, channelColour);
  const QRgb odd = ToQColor(colour).rgb();
  const QRgb even = ToQColor(DotStripeColour(colour)).rgb();
  // Striped fill aligned to the window's top-left: even pixel rows darker.
  for (int y = cell.y; y < cell.y + cell.height && y < picture_.height(); ++y) {
    // Both loops stop at the picture's edges, so a cell that reaches past the picture is clipped
    // instead of written out of bounds.
    auto* line = reinterpret_cast<QRgb*>(picture_.scanLine(y));
    const QRgb c = y % 2 == 0 ? even : odd;
    for (int x = cell.x; x < cell.x + cell.width && x < picture_.width(); ++x) line[x] = c;
  }
}

void TDotsWindow::PaintAll() {
  picture_.fill(Qt::black);
  TSong& song = engine_.Song();
  for (int c = song.ChannelCount() - 1; c >= 0; --c) {
    const TChannel& channel = song.Channel(c);
    for (int s = dots::kSteps - 1; s >= 0; --s)
      PaintCell(geometry_.StepCell(c, s), channel.dots[static_cast<size_t>(s)].load(std::memory_order_relaxed), channel.colour);
    // dots[kSteps] is the channel's own dot, painted into its channel cell after the step cells.
    PaintCell(geometry_.ChannelCell(c), channel.dots[dots::kSteps].load(std::memory_order_relaxed), channel.colour);
  }
}

void TDotsWindow::Tick() {
  TSong& song = engine_.Song();
  bool painted = false;
  int shown = 0;
  // Only rows that fit the current picture height are decayed and painted. A channel added before
  // ChannelsChanged has resized the picture is skipped until then.
  for (int c = std::min(song.ChannelCount(), picture_.height() / geometry_.RowHeight()) - 1; c >= 0; --c) {
    TChannel& channel = song.Channel(c);
    for (int s = dots::kSteps - 1; s >= 0; --s) {
      // DecayDot returns true only when the shown intensity changed; any other cell is left as it
      // is.
      if (!DecayDot(channel.dots[static_cast<size_t>(s)], dots::kStepFade, shown)) continue;
      PaintCell(geometry_.StepCell(c, s), shown, channel.colour);
      painted = true;
    }
    if (DecayDot(channel.dots[dots::kSteps], dots::kChannelFade, shown)) {
      PaintCell(geometry_.ChannelCell(c), shown, channel.colour);
      painted = true;
    }
  }
  if (painted) update();
}

void TDotsWindow::showEvent(QShowEvent* e) {
  // FlashAllDots runs before the resize and the full repaint, so the picture shows the intensities
  // it leaves.
  FlashAllDots(engine_.Song());
  FitSize();
  PaintAll();
  TSideWindow::showEvent(e);
}

void TDotsWindow::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  // Copies only the exposed rectangle, taken from the same spot in the picture.
  p.drawImage(e->rect().topLeft(), picture_, e->rect());
}

void TDotsWindow::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::RightButton) {
    hide();
    emit ClosedByUser();
    return;
  }
  if (e->button() == Qt::LeftButton) {
    // The drag origin is in global coordinates, so each move shifts the window by how far the
    // cursor moved since the last event.
    dragOrigin_ = e->globalPosition().toPoint();
    dragging_ = true;
  }
}

void TDotsWindow::mouseMoveEvent(QMouseEvent* e) {
  // ChannelAt can give -1 or a row past the last channel; both are filtered out before the name is
  // looked up. The hint is shown whether or not a drag is going on.
  const int channel = geometry_.ChannelAt(e->position().toPoint().y());
  if (host_.showHint && channel >= 0 && channel < engine_.Song().ChannelCount())
    host_.showHint(QString::fromStdString(engine_.Song().Channel(channel).name));
  if (dragging_ && (e->buttons() & Qt::LeftButton)) {
    const QPoint now = e->globalPosition().toPoint();
    move(pos() + (now - dragOrigin_));
    dragOrigin_ = now;
  } else {
    // Any move without the left button down ends the drag, even if the release was never seen.
    dragging_ = false;
  }
}

void TDotsWindow::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  // FitSize repaints only when the size actually changes, so PaintAll runs again here to cover a
  // toggle that keeps the same size.
  geometry_.ToggleSize();
  FitSize();
  PaintAll();
  update();
}
