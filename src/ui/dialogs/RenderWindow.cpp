/*
 * Runs one render in a modal dialog that shows pattern, tempo and length labels, a progress gauge
 * and a Cancel or OK button. On first show it installs progress and finish callbacks on the
 * TRenderer, calls the start function and fills the labels from the plan that function returns.
 * While rendering, Cancel, Escape and the close box only ask the renderer to cancel. The window
 * stays until Finished records the outcome and swaps Cancel for OK. Run returns true only for a
 * Done outcome and hands back the error text.
 */
#include "ui/dialogs/RenderWindow.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "frontend/LabelTexts.h"
#include "ui/controls/ProgressGauge.h"

TRenderWindow::TRenderWindow(TRenderer& renderer, std::function<TRenderPlan()> start, const std::string& fileName,
                             QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      renderer_(renderer),
      start_(std::move(start)),
      fileName_(fileName) {
  setObjectName("WAVRenderForm");
  setWindowTitle("WAV rendering");
  setModal(true);
  pattern_ = new QLabel(this);
  pattern_->setObjectName("PatLabel");
  tempo_ = new QLabel(this);
  tempo_->setObjectName("TempoLabel");
  length_ = new QLabel(this);
  length_->setObjectName("LengthLabel");
  gauge_ = new TProgressGauge(this);
  gauge_->setObjectName("RenderGauge");
  gauge_->setMinimumSize(300, 20);
  gauge_->SetColor(0x2E9AFF);  // stored as 0xBBGGRR: the styles' amber
  ok_ = new QPushButton("OK", this);
  ok_->setObjectName("OkButton");
  cancel_ = new QPushButton("Cancel", this);
  cancel_->setObjectName("CancelButton");

  auto* labels = new QHBoxLayout;
  labels->addWidget(pattern_);
  labels->addStretch(1);
  labels->addWidget(tempo_);
  labels->addStretch(1);
  labels->addWidget(length_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  buttons->addStretch(1);
  auto* column = new QVBoxLayout(this);
  column->addLayout(labels);
  column->addWidget(gauge_);
  column->addLayout(buttons);
  layout()->setSizeConstraint(QLayout::SetFixedSize);

  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, [this] { renderer_.Cancel(); });
}

TRenderWindow::~TRenderWindow() {
  // The render reports to this window: a window going while it runs stops it first.
  if (rendering_) {
    renderer_.Cancel();
    renderer_.Wait();
  }
  // The callbacks capture this, so they are cleared before the window goes away.
  renderer_.onProgress = nullptr;
  renderer_.onFinished = nullptr;
}

bool TRenderWindow::Run(QWidget* parent, TRenderer& renderer, const std::function<TRenderPlan()>& start,
                        const std::string& fileName, std::string& error) {
  TRenderWindow window(renderer, start, fileName, parent);
  window.exec();
  // The error text is copied for every outcome, not only failures.
  error = window.Error();
  return window.Outcome() == TRenderOutcome::Done;
}

void TRenderWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // started_ stops a later show, e.g. after hiding, from starting a second render.
  if (!started_) Start();
}

void TRenderWindow::Start() {
  started_ = true;
  ok_->hide();
  cancel_->show();
  // Focus on Cancel lets the keyboard stop the render at once.
  cancel_->setFocus();
  renderer_.onProgress = [this](int gauge, int songPosition, int positions) { Progress(gauge, songPosition, positions); };
  renderer_.onFinished = [this](bool ok, const std::string& error) { Finished(ok, error); };
  // Set before start_ runs, so a Finished that arrives during that call is not undone afterwards.
  rendering_ = true;
  const TRenderPlan plan = start_();
  pattern_->setText(QString::fromStdString(RenderPatternLabel(1, plan.positions)));
  setWindowTitle(QString::fromStdString(RenderCaption(fileName_)));
  tempo_->setText(QString::fromStdString(RenderTempoLabel(plan.tempo)));
  length_->setText(QString::fromStdString(RenderLengthLabel(plan.lengthMs)));
  gauge_->SetMax(plan.gaugeMaximum);
  gauge_->SetPosition(0);
}

void TRenderWindow::Progress(int gauge, int songPosition, int positions) {
  gauge_->SetPosition(gauge);
  // Past the loop's end only the remainder is written: the label keeps the last position.
  if (songPosition > 0) pattern_->setText(QString::fromStdString(RenderPatternLabel(songPosition, positions)));
}

void TRenderWindow::Finished(bool ok, const std::string& error) {
  rendering_ = false;
  // A failure outranks a cancel; a render that ends without error but was cancelled counts as
  // Cancelled.
  outcome_ = !ok ? TRenderOutcome::Failed : renderer_.Cancelled() ? TRenderOutcome::Cancelled : TRenderOutcome::Done;
  error_ = error;
  cancel_->hide();
  ok_->show();
  ok_->setDefault(true);
  ok_->setFocus();
  // The suffix is added to the title that Start set.
  setWindowTitle(windowTitle() + " (done)");
}

void TRenderWindow::closeEvent(QCloseEvent* event) {
  if (rendering_) {
    renderer_.Cancel();
    // Ignoring the event keeps the window open until the render reports back.
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void TRenderWindow::reject() {
  // Escape while rendering cancels, as the close box does; afterwards it closes.
  if (rendering_) {
    renderer_.Cancel();
    return;
  }
  QDialog::reject();
}
