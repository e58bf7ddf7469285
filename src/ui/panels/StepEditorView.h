#pragma once
// The step note and graph editor as the main window sees it: a borderless window that opens
// under one channel's step row. The window itself lives in its own folder; the program
// installs a factory for it (InstallStepEditor), so the main window creates it without
// including it. Without a factory the main window runs without the editor.
#include <QWidget>
#include <functional>

class TEngine;
class TStyle;
struct TStyleTargets;

class TStepEditorView : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;

  // Shows the window under the channel's step row (stepRow: that row's step grid), or above
  // it where the screen ends, without taking the activation.
  virtual void OpenFor(int channel, const QWidget* stepRow) = 0;
  virtual int Channel() const = 0;
  // Graph mode (six lanes) or keyboard mode (sixteen keyboards).
  virtual void SetGraphMode(bool graph) = 0;
  virtual bool GraphMode() const = 0;
  // The graph lane 0..5 (pan, volume, pitch, mix, resonance, cutoff); kept while hidden.
  virtual void SelectGraphLane(int lane) = 0;
  virtual int GraphLane() const = 0;
  // Repaints what is shown (after edits from elsewhere).
  virtual void Refresh() = 0;
  // The lane buttons take the style's pictures and config.txt positions.
  virtual void AddStyleTargets(TStyleTargets& targets) = 0;

 signals:
  void HintText(const QString& text);
  // Steps of these channels changed: their rows repaint.
  void RowsEdited();
};

using TStepEditorFactory = std::function<TStepEditorView*(TEngine& engine, const TStyle& style, QWidget* owner)>;
void SetStepEditorFactory(TStepEditorFactory factory);
// A new editor from the installed factory, or null.
TStepEditorView* CreateStepEditor(TEngine& engine, const TStyle& style, QWidget* owner);
