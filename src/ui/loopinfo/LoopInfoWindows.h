#pragma once
// The loop info editor (F9) and the viewer that pops up after a loop marked "Show it on
// open" loaded; the viewer goes when the main window becomes active again.
#include <QElapsedTimer>
#include <QPointer>
#include <memory>

#include "ui/loopinfo/LoopInfoEditor.h"
#include "ui/loopinfo/LoopInfoViewer.h"
#include "ui/panels/SideWindows.h"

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
  // Children of the main window, which may delete them before this goes.
  QPointer<TLoopInfoDialog> dialog_;
  QPointer<TLoopInfoViewer> viewer_;
  QElapsedTimer shown_;
};
