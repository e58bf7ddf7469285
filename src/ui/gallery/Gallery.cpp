/*
 * Builds a frameless window of the main window's skinned controls: caption bar, menu line, remote
 * panel, channel rows, knobs, keyboards, sliders, scopes and buttons. They run on an engine that
 * creates a song but plays nothing. Each Build step creates widgets and registers them in
 * targets_, the set that style_.Load restyles. The order matters: the frame makes infoLabel_ and
 * the panels that later steps use as parents and hint sinks. LoadStyle applies a named style and
 * ticks its menu entry. An optional timer in Tick steps the position LEDs and kicks the meter to
 * make a still picture look like it is playing.
 */
#include "ui/gallery/Gallery.h"

#include <QActionGroup>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <cmath>

#include "base/Colour.h"
#include "engine/Engine.h"
#include "ui/controls/DragHandle.h"
#include "ui/controls/ImageButton.h"
#include "ui/controls/NumberBox.h"
#include "ui/controls/SegmentDisplay.h"
#include "ui/controls/ProgressGauge.h"
#include "ui/controls/Slider.h"
#include "ui/controls/UiHelpers.h"
#include "ui/controls/DragSpinner.h"
#include "ui/controls/Knob.h"
#include "ui/controls/PeakMeter.h"
#include "ui/controls/WaveScope.h"
#include "ui/controls/PianoKeyboard.h"
#include "ui/panels/CaptionBar.h"
#include "ui/panels/ChannelRowStack.h"
#include "ui/panels/HintBar.h"
#include "ui/panels/RemotePanel.h"
#include "ui/skin/CaptionButtons.h"
#include "ui/skin/SkinMenuBar.h"
#include "ui/skin/WallpaperPanel.h"

namespace {

// Pixel layout of the window: 391 + 4 = 395 wide, and 22 + 27 + 71 + 368 + 20 + 1 = 509 tall.
constexpr int kPanelWidth = 391;
constexpr int kCaptionHeight = 22;
constexpr int kMenuLineHeight = 27;
constexpr int kRemoteHeight = 71;
constexpr int kHintHeight = 20;
constexpr int kAreaHeight = 368;
constexpr int kRowsHeight = 152;  // the channel rows at the top of the area
constexpr uint32_t kFormColour = 4210752;
constexpr uint32_t kLabelColour = 0x00A09890;

// Step keyboards of the note editor: octave pictures stacked from the bottom and a mark on
// each step's note.
class TKeybPreview : public QWidget {
 public:
  // Opaque because paintEvent fills its whole rectangle with black before drawing.
  TKeybPreview(TStyle& style, QWidget* parent) : QWidget(parent), style_(style) {
    setAttribute(Qt::WA_OpaquePaintEvent);
  }
  std::vector<int> notes;  // per column, -1 for a step that is off
  int baseOctave = 4;

 protected:
  void paintEvent(QPaintEvent*) override {
    static const int kOffset[12] = {0, 4, 8, 12, 16, 24, 28, 32, 36, 40, 44, 48};
    static const int kKind[12] = {2, 3, 1, 3, 0, 2, 3, 1, 3, 1, 3, 0};
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    const TImageList& octave = style_.keyb;
    if (octave.Empty()) return;
    for (size_t s = 0; s < notes.size(); ++s) {
      const int x = 16 * static_cast<int>(s);
      const bool on = notes[s] >= 0;
      // Tiles the octave picture upward from the bottom edge until a tile lies wholly above the
      // top. Frame 1 is used for a step that is on, frame 0 for one that is off.
      for (int y = height() - octave.Height(); y > -octave.Height(); y -= octave.Height())
        octave.Draw(p, x, y, on ? 1 : 0);
      if (!on) continue;
      // Takes the note relative to the C of baseOctave. Note 64 with baseOctave 4 gives n = 16, so
      // octave row 1 and semitone 4, and the mark goes at height() - 56 - kOffset[4] - 8.
      const int n = notes[s] - 12 * baseOctave;
      const int y = height() - (n / 12) * 56 - kOffset[n % 12] - 8;
      style_.keybKeys.Draw(p, x, y, 4 + kKind[n % 12]);
    }
  }

 private:
  TStyle& style_;
};

// A bold 9-pixel Arial caption, 11 pixels tall in kLabelColour, placed absolutely on its parent;
// it is 60 wide unless w says otherwise.
QLabel* SmallLabel(const QString& text, QWidget* parent, int x, int y, int w = 60) {
  auto* label = new QLabel(text, parent);
  QFont f("Arial");
  f.setPixelSize(9);
  f.setBold(true);
  label->setFont(f);
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, ToQColor(kLabelColour));
  label->setPalette(pal);
  label->setGeometry(x, y, w, 11);
  return label;
}

// A drum hit for the scopes: a falling tone with a little noise.
TSampleData DrumHit(int frames, double pitch) {
  // Builds interleaved stereo 16-bit frames, with the right channel at 0.8 of the left. A fixed
  // seed makes the noise, and so the hit, identical on every call.
  TSampleData s;
  s.frames = frames;
  s.playLength = frames;
  s.data.resize(static_cast<size_t>(frames) * 2);
  uint32_t noise = 12345;
  double phase = 0;
  for (int i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / frames;
    // The frequency falls linearly to 30% by the end. Since 1 - 0.7t averages 0.65, pitch 9 gives
    // about 5.85 cycles over the whole hit.
    phase += pitch * (1.0 - 0.7 * t) / frames * 6.2831853;
    noise = noise * 1664525u + 1013904223u;
    // The top 24 bits of the generator, scaled to [0, 1), centred and scaled again, give noise
    // within ±0.125.
    const double n = (static_cast<double>(noise >> 8) / (1 << 24) - 0.5) * 0.25;
    // The peak stays in int16 range: (1 + 0.125) × 28000 = 31500 < 32767, and the exp(-4t)
    // envelope only lowers it.
    const double v = (std::sin(phase) + n) * std::exp(-4.0 * t) * 28000;
    s.data[static_cast<size_t>(2 * i)] = static_cast<int16_t>(v);
    s.data[static_cast<size_t>(2 * i + 1)] = static_cast<int16_t>(v * 0.8);
  }
  return s;
}

}  // namespace

TGalleryWindow::TGalleryWindow(const QString& appFolder, const QString& styleName, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), style_(appFolder) {
  setObjectName("GalleryForm");
  setWindowTitle("Tamborix controls");
  QPalette pal = palette();
  pal.setColor(QPalette::Window, ToQColor(kFormColour));
  pal.setColor(QPalette::WindowText, QColor(200, 204, 210));
  pal.setColor(QPalette::Base, QColor(18, 19, 21));
  pal.setColor(QPalette::Text, QColor(255, 170, 70));
  pal.setColor(QPalette::Button, QColor(60, 63, 68));
  pal.setColor(QPalette::ButtonText, QColor(222, 225, 230));
  pal.setColor(QPalette::Light, QColor(110, 114, 122));
  pal.setColor(QPalette::Midlight, QColor(80, 84, 90));
  pal.setColor(QPalette::Dark, QColor(24, 25, 28));
  pal.setColor(QPalette::Shadow, QColor(8, 8, 9));
  pal.setColor(QPalette::Highlight, QColor(255, 154, 46));
  pal.setColor(QPalette::HighlightedText, QColor(20, 12, 4));
  setPalette(pal);
  setAutoFillBackground(true);

  // Kept as members because their addresses are handed to the scopes below.
  mixSample_ = DrumHit(2000, 9);
  drumSample_ = DrumHit(3000, 14);

  // One engine that plays nothing: the remote panel and the rows work on its song.
  host_ = std::make_unique<TDirectHostLink>();
  // Every question the engine asks is answered Ok, so nothing in the gallery waits on a real
  // dialog.
  dialogs_ = std::make_unique<TFixedDialogService>(TDialogAnswer::Ok);
  engine_ = std::make_unique<TEngine>(*host_, *dialogs_);
  engine_->CreateInitialSong();

  BuildFrame();
  BuildMenu();
  BuildRemotePanel();
  BuildChannelArea();

  // Filled after the Build steps, which have already added their own entries to targets_.
  targets_.window = this;
  targets_.isActive = [this] { return isActiveWindow(); };
  // The start sound's path is only recorded; nothing is played.
  targets_.playStartSound = [this](const QString& path) { startSound_ = path; };
  targets_.afterLoad = [this] { LayoutChannelRows(); };

  const QStringList names = style_.StyleNames();
  QString chosen = styleName;
  // With no style asked for, DefaultIndex picks from the found names, and "Default" is used when
  // it returns a negative index.
  if (chosen.isEmpty()) {
    const int index = TStyle::DefaultIndex(names);
    chosen = index >= 0 ? names[index] : QStringLiteral("Default");
  }
  // styleMenu_ exists by now, so the matching menu entry is ticked as the style loads.
  LoadStyle(chosen);
}

TGalleryWindow::~TGalleryWindow() = default;

void TGalleryWindow::BuildFrame() {
  const int areaTop = kCaptionHeight + kMenuLineHeight + kRemoteHeight;
  resize(kPanelWidth + 4, areaTop + kAreaHeight + kHintHeight + 1);

  auto* caption = new TCaptionBar("Tamborix  controls", this);
  caption->resize(width(), kCaptionHeight);
  // The filter routes the caption bar's mouse events to eventFilter, which drags the window. The
  // label ignores the mouse so presses on it reach the bar.
  caption->installEventFilter(this);
  caption->Label()->setAttribute(Qt::WA_TransparentForMouseEvents);
  caption->AddStyleTargets(targets_);
  captionPic_ = caption;
  captionLabel_ = caption->Label();

  mainMenuPic_ = new TWallpaperPanel(this);
  mainMenuPic_->setObjectName("MainMenuPic");
  mainMenuPic_->setGeometry(2, kCaptionHeight, kPanelWidth, kMenuLineHeight);

  const int areaTopY = kCaptionHeight + kMenuLineHeight + kRemoteHeight;
  leftSideWP_ = new TWallpaperPanel(this);
  leftSideWP_->setGeometry(0, areaTopY, 3, kAreaHeight);
  backWP_ = new TWallpaperPanel(this);
  backWP_->setObjectName("BackWP");
  backWP_->setGeometry(3, areaTopY, kPanelWidth - 2, kAreaHeight);
  rightSideWP_ = new TWallpaperPanel(this);
  rightSideWP_->setGeometry(width() - 3, areaTopY, 3, kAreaHeight);

  auto* hintBar = new THintBar(this);
  hintBar->move(2, areaTopY + kAreaHeight);
  bottomPic_ = hintBar;
  infoLabel_ = hintBar->InfoLabel();
  hintBar->AddStyleTargets(targets_);

  targets_.mainMenuPic = mainMenuPic_;
  targets_.backWP = backWP_;
  targets_.leftSideWP = leftSideWP_;
  targets_.rightSideWP = rightSideWP_;
  // Lets a loaded style set the panel width. With 391, the window becomes 395 wide, the back panel
  // and rows 389 and the right strip moves to x = 392, which matches the sizes built above.
  targets_.setClientWidth = [this](int panelWidth) {
    const int w = panelWidth + 4;
    resize(w, height());
    captionPic_->resize(w, kCaptionHeight);
    backWP_->resize(w - 6, backWP_->height());
    if (rowStack_) rowStack_->resize(w - 6, kRowsHeight);
    rightSideWP_->move(w - 3, rightSideWP_->y());
  };
}

void TGalleryWindow::BuildMenu() {
  mainMenu_ = new QMenu(this);
  QMenu* file = mainMenu_->addMenu("&File");
  file->addAction("E&xit", this, &QWidget::close)->setStatusTip("Close the gallery");
  QMenu* edit = mainMenu_->addMenu("&Edit");
  // Disabled entries that fill out the menu with the same headings as the main window's.
  for (const char* item : {"Cu&t", "&Copy", "&Paste", "Select &all"}) edit->addAction(item)->setEnabled(false);
  QMenu* channels = mainMenu_->addMenu("&Channels");
  channels->addAction("&Add one")->setEnabled(false);
  QMenu* view = mainMenu_->addMenu("&View");
  QAction* animate = view->addAction("&Animate");
  animate->setCheckable(true);
  animate->setStatusTip("Run the meter, the scope and the position LEDs");
  // Toggling the entry starts or stops the animation timer through SetAnimated.
  connect(animate, &QAction::toggled, this, &TGalleryWindow::SetAnimated);
  QMenu* options = mainMenu_->addMenu("&Options");
  styleMenu_ = options->addMenu("&Style");
  // An exclusive group keeps a single style ticked; LoadStyle also sets the ticks itself, so a
  // style loaded from code matches the menu too.
  auto* group = new QActionGroup(this);
  for (const QString& name : style_.StyleNames()) {
    QAction* a = styleMenu_->addAction(name);
    a->setCheckable(true);
    a->setStatusTip("Load the style " + name);
    group->addAction(a);
    connect(a, &QAction::triggered, this, [this, name] { LoadStyle(name); });
  }
  mainMenu_->addMenu("&Tools")->addAction("&Configure")->setEnabled(false);
  mainMenu_->addMenu("&Help")->addAction("&About...")->setEnabled(false);

  // A child of mainMenuPic_, so BuildFrame must have run first. The bar shows mainMenu_ and sends
  // its hints to the info label.
  menuBar_ = new TSkinMenuBar(mainMenuPic_);
  menuBar_->setObjectName("NewMainMenu");
  menuBar_->setGeometry(13, 4, 255, 20);
  menuBar_->SetMirrorMenu(mainMenu_);
  connect(menuBar_, &TSkinMenuBar::OnHint, this, [this](const QString& hint) { infoLabel_->setText(hint); });
  targets_.menuBar = menuBar_;
  targets_.namedControls.push_back(menuBar_);
}

void TGalleryWindow::BuildRemotePanel() {
  // The main window's own remote panel.
  remote_ = new TRemotePanel(*engine_, style_, this);
  remote_->move(2, kCaptionHeight + kMenuLineHeight);
  menuPic_ = remote_;
  // The engine's notify hooks update the remote panel's display and echo the value in the hint
  // line.
  engine_->Edit().notify.patternShown = [this](int pattern) {
    remote_->ShowPattern(pattern);
    infoLabel_->setText(QString("Pattern %1").arg(pattern));
  };
  engine_->Sequencer().notify.tempoShown = [this](int bpm) {
    remote_->ShowTempo(bpm);
    infoLabel_->setText(QString("Tempo %1 BPM").arg(bpm));
  };
  connect(remote_, &TRemotePanel::Hint, infoLabel_, &QLabel::setText);
  // rowStack_ is created later in BuildChannelArea; the lambda reads it only when the mode
  // changes.
  connect(remote_, &TRemotePanel::WheelModeChanged, this, [this](int mode) { rowStack_->SetWheelMode(mode); });
  // A still picture of a playing loop: a drum hit in the scope, peaks in the meter and the
  // start button down.
  remote_->SetScopeEnabled(true);
  remote_->MixScope()->SetSample(&mixSample_);
  // Fixed peaks and a single ScopeTick make the meter show a level with no audio running.
  engine_->Mixer().leftPeak = 24000;
  engine_->Mixer().rightPeak = 17000;
  remote_->ScopeTick();
  remote_->ShowStartButton(true);
  remote_->AddStyleTargets(targets_);
}

void TGalleryWindow::BuildChannelArea() {
  // The channel rows of the main window, on a song of their own.
  TSong& song = engine_->Song();
  // The setup loop below reaches channels 0 to 4, so the song must hold at least five channels
  // once this channel is added.
  song.AddChannel();
  struct RowSetup {
    const char* name;
    uint16_t steps;
    bool muted, zipped;
    int volume;
  };
  const RowSetup rowSetups[5] = {
      {"KICK", 0x1111 | 0x0200, false, false, 110}, {"SNARE", 0x1010, false, false, 92},
      {"HATS", 0x5555, true, false, 70},            {"CLAP", 0x1000, false, true, 100},
      {"RIDE", 0x8888, false, true, 100},
  };
  const int pattern = song.EditedPattern();
  for (int c = 0; c < 5; ++c) {
    const RowSetup& setup = rowSetups[c];
    TChannel& channel = song.Channel(c);
    song.SetChannelName(c, setup.name);
    channel.SetStepMask(pattern, setup.steps);
    channel.on = !setup.muted;
    channel.volume = setup.volume;
    for (int s = 0; s < 16; ++s) {
      // Pan swings 64 ± 40 along a sine (24 to 104). Volume climbs 30 + 6s, from 30 at step 0 to
      // 120 at step 15.
      channel.SetLane(pattern, LanePan, s, static_cast<int>(64 + 40 * std::sin(s * 0.8)));
      channel.SetLane(pattern, LaneVolume, s, 30 + 6 * s);
    }
  }
  song.Channel(1).colour = 0x0040A8F0;
  // Channels 3 and 4 are zipped through the song, the same two whose setup marks them zipped.
  for (int c = 3; c < 5; ++c) song.SetZipped(c, true);
  song.SelectExclusive(0);
  // Clears the modified flag so the set-up edits do not leave the song marked as changed.
  song.SetModified(false);

  rowStack_ = new TChannelRowStack(*engine_, style_, backWP_);
  rowStack_->setGeometry(0, 0, backWP_->width(), kRowsHeight);
  rowStack_->ShowPlayingStep(ledStep_);
  connect(rowStack_, &TChannelRowStack::HintText, infoLabel_, &QLabel::setText);

  // Knobs of the channel settings window.
  const char* knobNames[5] = {"PAN", "VOL", "FX", "RES", "CUT"};
  const int knobValues[5] = {64, 100, 30, 90, 127};
  for (int i = 0; i < 5; ++i) {
    auto* knob = new TKnob(backWP_);
    knob->move(10 + 32 * i, 156);
    knob->SetMax(127);
    knob->SetValue(knobValues[i]);
    SetHint(knob, QString("|") + knobNames[i] + " knob: drag up or down, right button for fine steps");
    // The capture copies the name array, so the lambda still has it after this function returns.
    connect(knob, &TKnob::OnChange, this,
            [this, knob, i, knobNames] { infoLabel_->setText(QString("%1 %2").arg(knobNames[i]).arg(knob->Value())); });
    // Registered as wheels so that each style load restyles the knobs.
    targets_.middleWheels.push_back(knob);
    SmallLabel(knobNames[i], backWP_, 10 + 32 * i, 182, 30);
  }

  auto* keys = new TPianoKeyboard(backWP_);
  keys->setObjectName("Keyboard");
  keys->setGeometry(176, 152, 203, 42);
  keys->SetNoteWidth(7);
  SetHint(keys, "|Play a note: lower on the key plays louder");
  connect(keys, &TPianoKeyboard::OnNoteOn, this,
          [this](int note, int velocity) { infoLabel_->setText(QString("Note %1, velocity %2").arg(note).arg(velocity)); });

  // The note editor's lane buttons, keyboards and a sample scope.
  const int laneX[6] = {8, 36, 62, 98, 125, 157};
  const char* laneHints[6] = {"|Pan", "|Volume", "|Pitch", "|Mix", "|Resonance", "|Cutoff"};
  const char* laneNames[6] = {"FXPanSelect", "FXVolSelect", "FXPitchSelect", "FXMixSelect", "FXResoSelect", "FXCutOffSelect"};
  for (int i = 0; i < 6; ++i) {
    auto* b = new TImageButton(backWP_);
    b->setObjectName(laneNames[i]);
    targets_.namedControls.push_back(b);
    b->move(laneX[i], 204);
    SetHint(b, laneHints[i]);
    targets_.laneButtons[static_cast<size_t>(i)] = b;
    // The six lane buttons act as a radio group: a click leaves only the clicked one down.
    connect(b, &TImageButton::OnClick, this, [this, i] {
      for (size_t j = 0; j < targets_.laneButtons.size(); ++j) targets_.laneButtons[j]->SetDown(static_cast<int>(j) == i);
    });
  }
  targets_.laneButtons[0]->SetDown(true);

  auto* keyb = new TKeybPreview(style_, backWP_);
  keyb->setGeometry(8, 222, 96, 112);
  // Six columns of 16 pixels fill the 96-pixel width. The -1 in the third column draws that
  // keyboard off, with no note mark.
  keyb->notes = {60, 64, -1, 67, 70, 61};
  SetHint(keyb, "|Step notes");

  // Both scopes show the same drum hit, one as bars and one as dots.
  sampleScope_ = new TWaveScope(backWP_);
  sampleScope_->setGeometry(192, 202, 89, 38);
  sampleScope_->SetStyle(TWaveScope::StyleBars);
  sampleScope_->SetSample(&drumSample_);
  SetHint(sampleScope_, "|Sample scope (bars)");
  auto* dots = new TWaveScope(backWP_);
  dots->setGeometry(287, 202, 92, 38);
  dots->SetStyle(TWaveScope::StyleDots);
  dots->SetBackColor(0x00101010);
  dots->SetLineColor(0x0060C0FF);
  dots->SetSample(&drumSample_);
  SetHint(dots, "|Sample scope (dots)");
  targets_.sampleScope = sampleScope_;

  // Controls that carry their own pictures.
  auto* vertical = new TTrackSlider(backWP_);
  vertical->setObjectName("BuiltinSlider");
  vertical->setGeometry(112, 222, 34, 112);
  vertical->SetRange(0, 128);
  vertical->SetFrequency(16);
  vertical->SetPageSize(8);
  vertical->SetPosition(40);
  SetHint(vertical, "|Slider with the built-in knob");
  auto* horizontal = new TTrackSlider(backWP_);
  horizontal->setGeometry(152, 246, 160, 34);
  horizontal->SetOrientation(TTrackSlider::Horizontal);
  horizontal->SetRange(-1200, 1200);
  horizontal->SetFrequency(300);
  horizontal->SetPageSize(25);
  horizontal->SetPosition(300);
  SetHint(horizontal, "|Pitch: Insert centres it");
  connect(horizontal, &TTrackSlider::OnChange, this,
          [this, horizontal] { infoLabel_->setText(QString("Pitch %1 cents").arg(horizontal->Position())); });

  auto* spinner = new TDragSpinner(backWP_);
  spinner->move(318, 248);
  spinner->SetMax(99);
  spinner->SetValue(12);
  SetHint(spinner, "|Spinner with the built-in arrows");
  auto* pick = new TNumberBox(backWP_);
  pick->setGeometry(338, 250, 44, 21);
  pick->SetMinValue(-1);
  pick->SetMaxValue(127);
  pick->SetValue(36);
  SetHint(pick, "|Number picker");
  // The link goes one way only: the spinner drives the number box, and changes made in the box do
  // not reach the spinner.
  connect(spinner, &TDragSpinner::OnChange, this, [spinner, pick] { pick->SetValue(spinner->Value()); });

  auto* gauge = new TProgressGauge(backWP_);
  gauge->setGeometry(152, 286, 230, 20);
  gauge->SetPosition(66);
  SetHint(gauge, "|Render progress");

  auto* plain = new TCaptionButton(backWP_);
  plain->move(154, 316);
  SetHint(plain, "|Caption button");
  auto* toggle = new TCaptionButton(backWP_);
  toggle->move(174, 316);
  toggle->SetStyle(TCaptionButton::StyleToggle);
  toggle->SetImageIndex(2);
  SetHint(toggle, "|Caption button that toggles");
  targets_.captionButtons.push_back(plain);
  targets_.captionButtons.push_back(toggle);
  auto* bevel = new TDragHandle(backWP_);
  bevel->setGeometry(196, 312, 186, 20);
  // Dragging the bevel moves the whole gallery window, not just the bevel.
  bevel->SetMoveControl(this);
  SetHint(bevel, "|Drag this bevel to move the window");
  auto* bevelLabel = SmallLabel("DRAG TO MOVE THE WINDOW", bevel, 0, 4, 186);
  bevelLabel->setAlignment(Qt::AlignCenter);
  bevelLabel->setAttribute(Qt::WA_TransparentForMouseEvents);

  // With both scroll bars off, the 512-pixel strip is scrolled only by the box itself; it starts
  // 40 pixels in.
  auto* scrollBox = new TSmoothScrollBox(backWP_);
  scrollBox->setGeometry(152, 340, 230, 27);
  scrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scrollBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* strip = new TWallpaperPanel;
  strip->resize(16 * 32, 27);
  strip->OnPaint = [this](QPainter& p) {
    // Picks a frame per note. n = 0 gives 1, n = 5 gives 0 + 2 = 2, and n = 6 gives 1 + 2 = 3.
    for (int n = 0; n < 32; ++n) style_.noteBtn.Draw(p, 16 * n, 0, (n % 3 == 0 ? 1 : 0) + 2 * ((n / 4) % 2));
  };
  scrollBox->setWidget(strip);
  scrollBox->horizontalScrollBar()->setValue(40);
  SetHint(scrollBox, "|Scroll box");
}

void TGalleryWindow::LayoutChannelRows() {
  // Run through the afterLoad target after a style loads, so the rows and the remote panel pick up
  // the new pictures.
  rowStack_->BackPanel()->SetWallpaper(style_.back);
  rowStack_->StyleChanged();
  remote_->StyleLoaded();
}

void TGalleryWindow::LoadStyle(const QString& name) {
  style_.Load(name, targets_);
  if (styleMenu_)
    for (QAction* a : styleMenu_->actions()) a->setChecked(a->text() == name);
  update();
}

void TGalleryWindow::SetAnimated(bool on) {
  if (!animation_) {
    animation_ = new QTimer(this);
    // A sixteenth note at 140 BPM lasts 60000 / 140 / 4 ≈ 107 ms.
    animation_->setInterval(107);  // a step at 140 BPM
    connect(animation_, &QTimer::timeout, this, &TGalleryWindow::Tick);
  }
  if (on)
    animation_->start();
  else
    animation_->stop();
}

void TGalleryWindow::Tick() {
  ledStep_ = (ledStep_ + 1) % 16;
  rowStack_->ShowPlayingStep(ledStep_);
  // The meter falls as the main window's scope timer lets it, two ticks per step here.
  const TSong& song = engine_->Song();
  // A set step of channel 0 in the edited pattern resets both peaks near full scale, so the meter
  // jumps on those beats and falls back in between.
  if (song.Channel(0).GetStep(song.EditedPattern(), ledStep_) == 1) {
    engine_->Mixer().leftPeak = 32767;
    engine_->Mixer().rightPeak = 30000;
  }
  remote_->ScopeTick();
  remote_->ScopeTick();
  remote_->MixScope()->update();
}

bool TGalleryWindow::event(QEvent* e) {
  if (e->type() == QEvent::StatusTip) {
    const QString tip = static_cast<QStatusTipEvent*>(e)->tip();
    // An empty status tip, as when the pointer leaves a menu item, is replaced by the style's
    // configured hint when it has one.
    infoLabel_->setText(tip.isEmpty() && style_.config.hint ? QString::fromStdString(*style_.config.hint) : tip);
    // Accepting the event keeps it from reaching the base class.
    return true;
  }
  return QWidget::event(e);
}

bool TGalleryWindow::eventFilter(QObject* watched, QEvent* e) {
  // The caption bar moves the window.
  if (watched == captionPic_) {
    if (e->type() == QEvent::MouseButtonPress) {
      auto* me = static_cast<QMouseEvent*>(e);
      if (me->button() == Qt::LeftButton) {
        dragging_ = true;
        // Stores the grab point relative to the window's position, so the window keeps the same
        // point under the cursor while it moves.
        dragOrigin_ = me->globalPosition().toPoint() - pos();
      }
    } else if (e->type() == QEvent::MouseMove && dragging_) {
      move(static_cast<QMouseEvent*>(e)->globalPosition().toPoint() - dragOrigin_);
    } else if (e->type() == QEvent::MouseButtonRelease) {
      dragging_ = false;
    }
  }
  // The filter never consumes an event, so the caption bar still gets all of its mouse events.
  return QWidget::eventFilter(watched, e);
}

void TGalleryWindow::changeEvent(QEvent* e) {
  // On activation changes the style redraws the title in its active or inactive look.
  if (e->type() == QEvent::ActivationChange) style_.ShowTitle(targets_, isActiveWindow());
  QWidget::changeEvent(e);
}
