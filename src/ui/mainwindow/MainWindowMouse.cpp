// Moving and sizing the frameless main window, and the presses on its tool windows.
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStatusTipEvent>
#include <QWindow>

#include "engine/Engine.h"
#include "ui/controls/PeakMeter.h"
#include "ui/controls/SegmentDisplay.h"
#include "ui/panels/ChannelRowStack.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/panels/CaptionBar.h"
#include "ui/services/QtHostLink.h"
#include "ui/mainwindow/ToolDock.h"
#include "ui/panels/HintBar.h"
#include "ui/panels/RemotePanel.h"
#include "ui/panels/StepEditorView.h"
#include "ui/skin/SkinMenuBar.h"
#include "ui/skin/WallpaperPanel.h"


bool TMainWindow::IsCaptionPart(const QObject* o) const {
  return o == captionPic_ || o == captionLabel_ || o == closeIconZone_;
}

// Without a screen, a height of 1024 is assumed. Only the top is clamped, against the window
// height and kCaptionHeight; x is used as given.
void TMainWindow::MoveWindowTo(const QPoint& topLeft) {
  const QScreen* screen = this->screen();
  const int screenHeight = screen ? screen->geometry().height() : 1024;
  move(topLeft.x(), ClampWindowTop(topLeft.y(), height(), screenHeight, kCaptionHeight));
}

void TMainWindow::CaptionIconClicked() {
  // The count is incremented before the call, so the first click passes 1. Any caption returned is
  // shown in red.
  const TCaptionIconAnswer answer = CaptionIconAnswer(++iconClicks_);
  if (!answer.hint.empty()) ShowHint(QString::fromStdString(answer.hint));
  if (!answer.caption.empty()) {
    captionLabel_->setText(QString::fromStdString(answer.caption));
    QPalette pal = captionLabel_->palette();
    pal.setColor(QPalette::WindowText, QColor(255, 0, 0));
    captionLabel_->setPalette(pal);
  }
}

bool TMainWindow::SurfaceMouse(QWidget* surface, QMouseEvent* e) {
  const QPoint global = e->globalPosition().toPoint();
  const bool caption = IsCaptionPart(surface);
  switch (e->type()) {
    case QEvent::MouseButtonPress:
      if (surface == closeIconZone_ && e->button() == Qt::LeftButton) CaptionIconClicked();
      // Each press stores the pointer, window position and height that later moves are measured
      // from. An x of kNoDrag in dragOrigin_ means no drag is running.
      press_ = {global, pos(), height()};
      dragOrigin_ = global;
      if (wayland_ && e->button() == Qt::LeftButton && (caption || stored_.easyMove) && windowHandle()) {
        // Wayland lets only the compositor move windows.
        windowHandle()->startSystemMove();
        // The compositor moves the window, so kNoDrag stops MouseMove from moving it as well.
        dragOrigin_.setX(kNoDrag);
      }
      return true;
    case QEvent::MouseMove:
      if (!(e->buttons() & Qt::LeftButton)) {
        if (caption && (e->buttons() & Qt::RightButton)) {
          // A right-button drag on the caption changes the height by the upward distance since the
          // last step. From y 500 to y 490 adds 10, and dragOrigin_.y then becomes 490.
          SetWindowHeight(height() + (dragOrigin_.y() - global.y()));
          dragOrigin_.setY(global.y());
        }
        dragOrigin_.setX(kNoDrag);
        return true;
      }
      if (dragOrigin_.x() == kNoDrag) return true;
      // The side wallpapers move the window only with easyMove; the caption parts always do.
      if (stored_.easyMove || caption) MoveWindowTo(press_.windowPos + (global - press_.global));
      return true;
    case QEvent::MouseButtonRelease:
      dragOrigin_.setX(kNoDrag);
      return true;
    case QEvent::MouseButtonDblClick:
      if (surface == closeIconZone_) {
        close();
        return true;
      }
      ToggleHeight();
      return true;
    // Returning false lets other events reach the widget.
    default: return false;
  }
}

bool TMainWindow::ToolPanelMouse(TToolWindow* tool, QMouseEvent* e) {
  const QPoint global = e->globalPosition().toPoint();
  const bool bottom = tool->Docked() && tool->Dock()->Side() == TToolDock::Bottom;
  switch (e->type()) {
    case QEvent::MouseButtonPress:
      // A left or middle press on a docked tool starts a window drag. A right press, or any press
      // on a floating tool, starts a drag of the tool itself.
      if (tool->Docked() && e->button() != Qt::RightButton) {
        press_ = {global, pos(), height()};
        dragOrigin_ = global;
        // A bottom-docked tool gets no system move, because a left-drag on it sizes the window.
        if (wayland_ && e->button() == Qt::LeftButton && stored_.easyMove && !bottom && windowHandle()) {
          windowHandle()->startSystemMove();
          dragOrigin_.setX(kNoDrag);
        }
        return true;
      }
      tool->BeginDrag(global);
      return true;
    case QEvent::MouseMove:
      if (bottom && (e->buttons() & Qt::LeftButton) && dragOrigin_.x() != kNoDrag) {
        // A left-drag on a bottom-docked tool sets the height from the press. A press height of
        // 300 dragged down 40 gives 340.
        SetWindowHeight(press_.windowHeight + (global.y() - press_.global.y()));
        return true;
      }
      if ((e->buttons() & Qt::LeftButton) && dragOrigin_.x() != kNoDrag && stored_.easyMove)
        MoveWindowTo(press_.windowPos + (global - press_.global));
      if (!(e->buttons() & Qt::LeftButton)) dragOrigin_.setX(kNoDrag);
      return true;
    case QEvent::MouseButtonRelease:
      dragOrigin_.setX(kNoDrag);
      return true;
    case QEvent::MouseButtonDblClick:
      // A right double-click undocks a docked tool. Other double-clicks toggle the height, except
      // on a bottom-docked tool.
      if (e->button() == Qt::RightButton && tool->Docked())
        tool->ToggleDocked();
      else if (!bottom)
        ToggleHeight();
      return true;
    default: return false;
  }
}

void TMainWindow::ToolDockChanged(TToolWindow* tool, bool wasDocked, bool isDocked) {
  // A hidden tool counts as zero height in the dock change.
  const int h = HeightAfterDockChange(height(), wasDocked, isDocked, tool->isHidden() ? 0 : tool->ClientHeight());
  if (h != height()) resize(width(), h);
  LayoutFrame();
  menuBar_->SetPopupUpward(mainMenuTool_->Docked() && mainMenuTool_->Dock()->Side() == TToolDock::Bottom, menuBar_->y());
}

bool TMainWindow::eventFilter(QObject* watched, QEvent* e) {
  const QEvent::Type type = e->type();
  if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
    // Keys of this window and of its floating tool windows, before their controls.
    auto* receiver = qobject_cast<QWidget*>(watched);
    if (!receiver) return false;
    const QWidget* w = receiver->window();
    const bool ours = w == this || w == mainMenuTool_ || w == remoteTool_ || w == hintTool_ || IsSideWindow(w) ||
                      (stepEditor_ && w == stepEditor_);
    // While any tool window is being dragged, keys go to the widget itself.
    if (!ours || mainMenuTool_->Dragging() || remoteTool_->Dragging() || hintTool_->Dragging()) return false;
    auto* key = static_cast<QKeyEvent*>(e);
    return type == QEvent::KeyPress ? KeyDown(key) : KeyUp(key);
  }
  if (type == QEvent::StatusTip && (watched == mainMenuTool_ || watched == remoteTool_ || watched == hintTool_)) {
    const QString tip = static_cast<QStatusTipEvent*>(e)->tip();
    if (!tip.isEmpty()) ShowHint(tip);
    // Status tips from the tool windows become hints and are consumed.
    return true;
  }
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease &&
      type != QEvent::MouseButtonDblClick)
    return false;
  auto* me = static_cast<QMouseEvent*>(e);
  if (watched == captionPic_ || watched == captionLabel_ || watched == closeIconZone_ ||
      watched == leftSideWP_ || watched == rightSideWP_)
    return SurfaceMouse(static_cast<QWidget*>(watched), me);
  for (TToolWindow* tool : {mainMenuTool_, remoteTool_, hintTool_}) {
    if (watched != tool || tool->Dragging()) continue;
    // A floating tool window moves and docks itself.
    if (!tool->Docked()) return false;  // a floating tool window moves and docks itself
    return ToolPanelMouse(tool, me);
  }
  // The passive pieces of the remote panel count as the panel.
  if (watched == remote_->PatNumDig() || watched == remote_->BPMDig() || watched == remote_->MixVolumeter()) {
    // A right press on the BPM display passes through to that control.
    if (watched == remote_->BPMDig() && type == QEvent::MouseButtonPress && me->button() == Qt::RightButton) return false;
    if (remoteTool_->Dragging()) return false;
    if (!remoteTool_->Docked()) {
      if (type == QEvent::MouseButtonPress) remoteTool_->BeginDrag(me->globalPosition().toPoint());
      if (type == QEvent::MouseButtonDblClick) remoteTool_->ToggleDocked();
      // Only presses and double-clicks are consumed on a floating remote panel; moves and releases
      // pass through.
      return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
    }
    return ToolPanelMouse(remoteTool_, me);
  }
  return false;
}
