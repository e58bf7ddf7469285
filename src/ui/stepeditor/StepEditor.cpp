/*
 * Builds the step editor window: a panel holding the graph, the keyboards box and six lane buttons
 * along the graph's lower edge. SetGraphMode shows either the graph with its buttons or the
 * keyboards. SelectGraphLane keeps only the chosen button down and passes the lane to the graph.
 * OpenFor points both views at one channel, takes the style's graph colours and puts the window
 * under the step row's cells, or above them when it would pass the screen's bottom.
 * InstallStepEditor registers a factory that creates this class.
 */
#include "ui/stepeditor/StepEditor.h"

#include <QScreen>

#include "engine/Engine.h"
#include "frontend/StepLaneEdit.h"
#include "frontend/StepRowGeometry.h"
#include "ui/controls/ImageButton.h"
#include "ui/controls/StepGrid.h"
#include "ui/skin/Style.h"
#include "ui/stepeditor/StepGraph.h"
#include "ui/stepeditor/StepKeyboards.h"

namespace {
constexpr int kWidth = 256;
constexpr int kHeight = 170;
constexpr int kPanelHeight = 168;
// The keyboards box starts 216 pixels above the panel's top, so only its lower part shows;
// TStepKeyboards scrolls it within the panel.
constexpr int kKeybBoxTop = -216;

struct TLaneButtonPlace {
  const char* name;
  const char* hint;
  int x, width;
};
// Left edge and width of each lane button; each sits at y = kGraphHeight and is 12 pixels high.
constexpr TLaneButtonPlace kLaneButtons[6] = {
    {"FXPanSelect", "|Pan", 82, 25},       {"FXVolSelect", "|Volume", 110, 23},
    {"FXPitchSelect", "|Pitch", 136, 33},  {"FXMixSelect", "|Mix", 172, 24},
    {"FXResoSelect", "|Resonance", 199, 24}, {"FXCutOffSelect", "|Cutoff", 231, 24},
};
}  // namespace

TStepEditor::TStepEditor(TEngine& engine, const TStyle& style, QWidget* owner)
    : TStepEditorView(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                 Qt::WindowDoesNotAcceptFocus),
      engine_(engine),
      style_(style) {
  setObjectName("PianoForm");
  setWindowTitle("Piano");
  // Together with WindowDoesNotAcceptFocus and NoFocus, the window shows without taking the
  // activation, so the main window keeps the keyboard.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::black);
  setPalette(pal);
  setAutoFillBackground(true);
  setFixedSize(kWidth, kHeight);

  keybPanel_ = new QWidget(this);
  keybPanel_->setObjectName("KeybPanel");
  keybPanel_->setGeometry(0, 1, kWidth, kPanelHeight);
  graphBox_ = new TStepGraph(engine_.Song(), keybPanel_);
  graphBox_->setObjectName("DrawBox");
  graphBox_->setGeometry(0, 0, kWidth, kGraphHeight);
  keybBox_ = new TStepKeyboards(engine_, style_, keybPanel_);
  keybBox_->setObjectName("KeybBox");
  keybBox_->setGeometry(0, kKeybBoxTop, kWidth, kKeyboardBoxHeight);
  connect(graphBox_, &TStepGraph::HintText, this, &TStepEditor::HintText);
  connect(keybBox_, &TStepKeyboards::HintText, this, &TStepEditor::HintText);

  for (int i = 0; i < 6; ++i) {
    auto* b = new TImageButton(keybPanel_);
    b->setObjectName(kLaneButtons[i].name);
    b->setGeometry(kLaneButtons[i].x, kGraphHeight, kLaneButtons[i].width, 12);
    // The hints begin with '|', which mid(1) removes, so "|Pan" becomes the tooltip "Pan".
    b->setToolTip(QString(kLaneButtons[i].hint).mid(1));
    b->SetStayDown(true);
    b->SetNumGlyphs(2);
    // Capturing i by value makes each button select its own lane.
    connect(b, &TImageButton::OnClick, this, [this, i] { SelectGraphLane(i); });
    laneButtons_[static_cast<size_t>(i)] = b;
  }
  // Starts on lane 0 with the keyboards shown; the window stays hidden until OpenFor.
  SelectGraphLane(0);
  SetGraphMode(false);
  hide();
}

void TStepEditor::AddStyleTargets(TStyleTargets& targets) {
  for (size_t i = 0; i < laneButtons_.size(); ++i) {
    // The style puts its lane pictures into these buttons, and config.txt may move them by object
    // name.
    targets.laneButtons[i] = laneButtons_[i];
    targets.namedControls.push_back(laneButtons_[i]);
  }
}

void TStepEditor::OpenFor(int channel, const QWidget* stepRow) {
  channel_ = channel;
  graphBox_->SetChannel(channel);
  keybBox_->SetChannel(channel);
  graphBox_->SetColours(style_.graphColours);
  const auto* grid = qobject_cast<const TStepGrid*>(stepRow);
  // A row that is not a TStepGrid counts its cells as starting at the top.
  const int cellsTop = grid ? grid->CellsTop() : 0;
  QPoint at = stepRow->mapToGlobal(QPoint(0, cellsTop + kStepCellsHeight));
  const QScreen* screen = stepRow->screen();
  // Moving up by the window's height plus the cells' height puts the window's bottom at the top of
  // the cells.
  if (screen && at.y() + height() > screen->geometry().bottom()) at.ry() -= height() + kStepCellsHeight;
  move(at);
  // show only when hidden; raise every time so a reopened editor comes to the front.
  if (!isVisible()) show();
  raise();
  update();
}

void TStepEditor::SetGraphMode(bool graph) {
  graph_ = graph;
  graphBox_->setVisible(graph);
  // The lane buttons only apply to the graph, so they hide with it.
  for (TImageButton* b : laneButtons_) b->setVisible(graph);
  keybBox_->setVisible(!graph);
}

void TStepEditor::SelectGraphLane(int lane) {
  lane_ = std::clamp(lane, 0, kGraphLaneCount - 1);
  // Compares against the clamped lane, so a request of -1 leaves the button of lane 0 down.
  for (size_t i = 0; i < laneButtons_.size(); ++i) laneButtons_[i]->SetDown(static_cast<int>(i) == lane_);
  graphBox_->SetLane(lane_);
}

void TStepEditor::Refresh() {
  graphBox_->update();
  keybBox_->update();
}

void InstallStepEditor() {
  SetStepEditorFactory([](TEngine& engine, const TStyle& style, QWidget* owner) -> TStepEditorView* {
    return new TStepEditor(engine, style, owner);
  });
}
