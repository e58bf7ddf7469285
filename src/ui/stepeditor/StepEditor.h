#pragma once
// The step note and graph editor ("Piano"): a borderless window that stays on top and never
// takes the activation, so the main window keeps the keys. It opens under one channel's step
// row and shows either sixteen keyboards (notes) or the graph of one of six lanes.
#include <array>

#include "ui/panels/StepEditorView.h"

class TEngine;
class TImageButton;
class TStepGraph;
class TStepKeyboards;

class TStepEditor : public TStepEditorView {
  Q_OBJECT
 public:
  TStepEditor(TEngine& engine, const TStyle& style, QWidget* owner);

  void OpenFor(int channel, const QWidget* stepRow) override;
  int Channel() const override { return channel_; }
  void SetGraphMode(bool graph) override;
  bool GraphMode() const override { return graph_; }
  void SelectGraphLane(int lane) override;
  int GraphLane() const override { return lane_; }
  void Refresh() override;
  void AddStyleTargets(TStyleTargets& targets) override;

  TStepGraph* Graph() const { return graphBox_; }
  TStepKeyboards* Keyboards() const { return keybBox_; }
  TImageButton* LaneButton(int lane) const { return laneButtons_[static_cast<size_t>(lane)]; }

 private:
  TEngine& engine_;
  const TStyle& style_;
  QWidget* keybPanel_;
  TStepGraph* graphBox_;
  TStepKeyboards* keybBox_;
  std::array<TImageButton*, 6> laneButtons_{};
  int channel_ = 0;
  int lane_ = 0;
  bool graph_ = false;
};

// Makes the main window create this editor (the program calls it once at start-up).
void InstallStepEditor();
