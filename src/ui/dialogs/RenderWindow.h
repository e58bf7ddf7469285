#pragma once
// The rendering window: shows a render's progress, lets the user cancel it, and will not
// close while the render runs (closing asks the render to stop instead).
#include <QDialog>
#include <functional>
#include <string>

#include "engine/Render.h"

class QLabel;
class QPushButton;
class TProgressGauge;

enum class TRenderOutcome { Done, Cancelled, Failed };

class TRenderWindow : public QDialog {
  Q_OBJECT
 public:
  // start begins the render (into fileName) and says what it will be.
  TRenderWindow(TRenderer& renderer, std::function<TRenderPlan()> start, const std::string& fileName,
                QWidget* parent);
  ~TRenderWindow() override;

  // Shows the window modally, the render running, until the user closes it after the end.
  // True when the file was written; error holds the reason of a failed render (and stays
  // empty when the user cancelled).
  static bool Run(QWidget* parent, TRenderer& renderer, const std::function<TRenderPlan()>& start,
                  const std::string& fileName, std::string& error);

  bool Rendering() const { return rendering_; }
  TRenderOutcome Outcome() const { return outcome_; }
  const std::string& Error() const { return error_; }
  TProgressGauge* Gauge() const { return gauge_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void Start();
  void Progress(int gauge, int songPosition, int positions);
  void Finished(bool ok, const std::string& error);

  TRenderer& renderer_;
  std::function<TRenderPlan()> start_;
  std::string fileName_;
  bool started_ = false;
  bool rendering_ = false;
  TRenderOutcome outcome_ = TRenderOutcome::Cancelled;
  std::string error_;
  QLabel* pattern_;
  QLabel* tempo_;
  QLabel* length_;
  TProgressGauge* gauge_;
  QPushButton* ok_;
  QPushButton* cancel_;
};
