#pragma once
// The loop info editor (F9) and the viewer that pops up after a loop marked "Show it on
// open" loaded; the viewer goes when the main window becomes active again.
#include <QElapsedTimer>
#include <memory>

#include "ui/panels/SideWindows.h"

class TLoopInfoDialog;
class TLoopInfoViewer;

class TLoopInfoEditor final : public TLoopInfoWindows {
  Q_OBJECT
 public:
  explicit TLoopInfoEditor(const TSideWindowHost& host);
  static std::unique_ptr<TLoopInfoWindows> Make(const TSideWindowHost& host);

  void Edit() override;
  void ShowViewer();
  TLoopInfoDialog* Dialog() const { return dialog_; }
  TLoopInfoViewer* Viewer() const { return viewer_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  TSideWindowHost host_;
  TLoopInfoDialog* dialog_ = nullptr;
  TLoopInfoViewer* viewer_ = nullptr;
  QElapsedTimer shown_;
};
