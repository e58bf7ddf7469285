/*
 * Owns the loop info dialog and viewer for a main window. The constructor creates both only when
 * the host has a document and an engine, and points the document's showLoopInfo hook at
 * ShowViewer. ShowViewer restarts shown_, and eventFilter hides the viewer when the main window is
 * activated more than kViewerSettleMs later.
 */
#include "ui/loopinfo/LoopInfoWindows.h"

#include <QEvent>

#include "frontend/LoopDocument.h"
#include "ui/loopinfo/LoopInfoEditor.h"
#include "ui/loopinfo/LoopInfoViewer.h"

namespace {
// The activation that comes with the load itself is not the user coming back.
constexpr qint64 kViewerSettleMs = 500;
}  // namespace

TLoopInfoEditor::TLoopInfoEditor(const TSideWindowHost& host) : host_(host) {
  // Without a document or an engine, dialog_ and viewer_ stay null, so Edit and ShowViewer do
  // nothing.
  if (!host_.document || !host_.engine) return;
  dialog_ = new TLoopInfoDialog(*host_.document, *host_.engine, host_.mainWindow);
  viewer_ = new TLoopInfoViewer(host_.mainWindow);
  host_.document->hooks.showLoopInfo = [this] { ShowViewer(); };
  if (host_.mainWindow) host_.mainWindow->installEventFilter(this);
}

std::unique_ptr<TLoopInfoWindows> TLoopInfoEditor::Make(const TSideWindowHost& host) {
  return std::make_unique<TLoopInfoEditor>(host);
}

void TLoopInfoEditor::Edit() {
  if (dialog_) dialog_->EditModally();
}

void TLoopInfoEditor::ShowViewer() {
  if (!viewer_) return;
  viewer_->ShowInfo(host_.document->Info());
  shown_.start();
}

bool TLoopInfoEditor::eventFilter(QObject* watched, QEvent* e) {
  if (watched == host_.mainWindow && e->type() == QEvent::WindowActivate && viewer_ && viewer_->isVisible() &&
      shown_.isValid() && shown_.elapsed() > kViewerSettleMs)
    viewer_->hide();
  return TLoopInfoWindows::eventFilter(watched, e);
}
