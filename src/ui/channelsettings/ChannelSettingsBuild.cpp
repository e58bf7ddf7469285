// The widgets of the channel settings window: the head (name, colour, pan, volume, mute)
// and the five pages.
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "engine/Engine.h"
#include "ui/channelsettings/ChannelSettingsWindow.h"
#include "ui/controls/BuiltinPictures.h"
#include "ui/controls/Knob.h"
#include "ui/controls/NumberBox.h"
#include "ui/controls/PianoKeyboard.h"
#include "ui/controls/Slider.h"
#include "ui/controls/UiHelpers.h"
#include "ui/controls/WaveScope.h"
#include "ui/skin/ToolCaption.h"

namespace {
// Makes a caption label at a fixed 10 px font, so it stays smaller than the 11 px the window sets
// for its children. The parent owns the label; it is used for the captions above pickers and under
// knobs.
QLabel* SmallLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont f = label->font();
  f.setPixelSize(10);
  label->setFont(f);
  return label;
}
}  // namespace

// The order matters: every widget is built before any Bind* call wires it, and the event filter
// loop below reaches only the widgets that exist at that point. FollowChannelList hooks the song's
// notifications and fills the channel lists. RestorePlace runs last because it needs pages_.
TChannelSettingsWindow::TChannelSettingsWindow(TEngine& engine, TSettingsStore& settings, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      engine_(engine),
      settings_(settings) {
  setObjectName("SettingsForm");
  setWindowTitle(kChannelSettingsTitle);
  // Like the program's other windows it wears its own small caption, not the system's.
  setFixedSize(kClientWidth, TToolCaption::kHeight + kClientHeight);
  // The caption is a child of the window and takes its top kHeight pixels. Every other control is
  // placed on client_, which starts just below it, so the geometries in BuildHead are relative to
  // the area under the caption.
  new TToolCaption(this);
  client_ = new QWidget(this);
  client_->setGeometry(0, TToolCaption::kHeight, kClientWidth, kClientHeight);
  // The 11 px font set on the window is inherited by the children that do not set their own font.
  QFont f = font();
  f.setPixelSize(11);
  setFont(f);
  BuildHead();
  pages_ = new QTabWidget(client_);
  pages_->setObjectName("SettingsPageControl");
  // The pages fill the bottom 292 px of the client area. The head controls sit in the strip above,
  // which is kClientHeight - 292 pixels high.
  pages_->setGeometry(0, kClientHeight - 292, kClientWidth, 292);
  pages_->setStyleSheet("QTabBar::tab { height: 16px; padding: 0 5px; font-size: 9px; }"
                        "QTabBar::tab:!selected { color: #505050; }");
  // The tab indices are MIDI 0, SAMPLE 1, PITCH 2, DELAY 3 and MIX 4. RestorePlace and SavePlace
  // translate these indices through ChannelSheetPage and ChannelSheetToStore, so reordering the
  // tabs also changes what the stored value means.
  pages_->addTab(BuildMidiPage(), "MIDI");
  pages_->addTab(BuildSamplePage(), "SAMPLE");
  pages_->addTab(BuildPitchPage(), "PITCH");
  pages_->addTab(BuildDelayPage(), "DELAY");
  pages_->addTab(BuildMixPage(), "MIX");
  // The favourites are loaded after the pages exist and before any binding runs.
  favourites_.Load(settings_);
  BindHead();
  BindMidiPage();
  BindSamplePage();
  BindPitchPage();
  BindDelayPage();
  BindMixPage();
  // The window sees Page Up/Down and Enter before its controls do.
  for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
  FollowChannelList();
  RestorePlace();
}

// The window's position and page are also saved on every non-spontaneous hide. Saving here covers
// a window that is destroyed while it is still shown.
TChannelSettingsWindow::~TChannelSettingsWindow() { SavePlace(); }

// Builds a 24x24 bordered knob with the given maximum and move speed. An empty hint leaves the
// knob without a hint; any other hint is stored with a leading "|", as every other SetHint call in
// this file does.
TKnob* TChannelSettingsWindow::NewKnob(QWidget* parent, const char* name, int max, int speed, const QString& hint) {
  auto* knob = new TKnob(parent);
  knob->setObjectName(name);
  knob->setFixedSize(24, 24);
  knob->SetBorder(true);
  knob->SetMax(max);
  knob->SetMoveSpeed(speed);
  if (!hint.isEmpty()) SetHint(knob, "|" + hint);
  return knob;
}

// Builds a number box limited to min..max, with its typed length capped at digits characters. The
// width grows by 7 px per digit plus the spin button. For example, 3 digits give 28 + 21 +
// kButtonWidth = 49 + kButtonWidth pixels. The -1 minimum used for several pickers still fits in
// that length.
TNumberBox* TChannelSettingsWindow::NewPicker(QWidget* parent, const char* name, int min, int max, int digits) {
  auto* box = new TNumberBox(parent);
  box->setObjectName(name);
  box->SetMinValue(min);
  box->SetMaxValue(max);
  box->setMaxLength(digits);
  box->setFixedSize(28 + digits * 7 + TNumberBox::kButtonWidth, 21);
  return box;
}

// The head uses fixed pixel geometry on client_, not a layout. From left to right: the name edit
// (x 7 to 86), the colour swatch (91 to 108), the pan knob at 121, the volume knob at 147, and the
// mute box from 172 to 2 px short of the right edge.
void TChannelSettingsWindow::BuildHead() {
  nameEdit_ = new QLineEdit(client_);
  nameEdit_->setObjectName("NameEDit");
  nameEdit_->setGeometry(7, 8, 79, 21);
  // A name longer than 20 characters cannot be typed into the edit.
  nameEdit_->setMaxLength(20);
  colourSample_ = new QWidget(client_);
  colourSample_->setObjectName("ColorSample");
  colourSample_->setGeometry(91, 8, 17, 21);
  colourSample_->setCursor(Qt::PointingHandCursor);
  // The swatch shows the channel colour through its palette's Window role, which FillControls
  // sets. Without auto-fill, that background would not be painted.
  colourSample_->setAutoFillBackground(true);
  SetHint(colourSample_, "|Channel color");
  // Pan and volume share one range, 0..127, with move speed 32.
  panWheel_ = NewKnob(client_, "PanWheel", 127, 32, "Pan");
  panWheel_->move(121, 11);
  volWheel_ = NewKnob(client_, "VolWheel", 127, 32, "Volume");
  volWheel_->move(147, 11);
  panMenu_ = new QMenu(client_);
  panMenu_->setObjectName("PanMenu");
  volMenu_ = new QMenu(client_);
  volMenu_->setObjectName("VolMenu");
  // Each head knob gets its own context menu. The menus are created empty here.
  panWheel_->SetPopupMenu(panMenu_);
  volWheel_->SetPopupMenu(volMenu_);
  muteBox_ = new QCheckBox("Muted", client_);
  muteBox_->setObjectName("MuteBox");
  muteBox_->setLayoutDirection(Qt::RightToLeft);  // text on the left
  muteBox_->setGeometry(172, 10, kClientWidth - 174, 24);
}

// The page is created without a parent; addTab reparents it into the tab widget. The layout places
// channel, note and patch in rows 0 and 1, the note grid in row 2, and bank and controller in row
// 3.
QWidget* TChannelSettingsWindow::BuildMidiPage() {
  auto* page = new QWidget;
  page->setObjectName("MIDISheet");
  auto* grid = new QGridLayout(page);
  grid->setContentsMargins(4, 4, 4, 4);
  grid->setSpacing(2);
  chanSelect_ = new QComboBox(page);
  chanSelect_->setObjectName("ChanSelect");
  // Item index i shows the text i + 1, so the index is the 0-based MIDI channel that FillMidiPage
  // writes back from midiChannel. The default index 9 shows "10".
  for (int i = 1; i <= 16; ++i) chanSelect_->addItem(QString::number(i));
  chanSelect_->setMaxVisibleItems(16);
  chanSelect_->setCurrentIndex(9);
  // The note, patch, bank and controller value pickers accept -1 as well as 0..127; only the
  // controller number starts at 0. The note label is built for -1 until FillMidiPage shows a
  // channel's drum note.
  noteSelect_ = NewPicker(page, "NoteSelect", -1, 127, 3);
  SetHint(noteSelect_, "|Select note (drum)");
  noteLabel_ = SmallLabel(QString::fromStdString(DrumNoteLabel(-1)), page);
  noteLabel_->setObjectName("NoteLabel");
  patchSelect_ = NewPicker(page, "PatchSelect", -1, 127, 3);
  bankSelect_ = NewPicker(page, "BankSelect", -1, 127, 3);
  ctrlNumSelect_ = NewPicker(page, "CtrlNumSelect", 0, 127, 3);
  ctrlValSelect_ = NewPicker(page, "CtrlValSelect", -1, 127, 3);
  grid->addWidget(SmallLabel("Channel", page), 0, 0);
  grid->addWidget(chanSelect_, 1, 0);
  grid->addWidget(noteLabel_, 0, 1);
  grid->addWidget(noteSelect_, 1, 1);
  grid->addWidget(SmallLabel("Patch", page), 0, 2);
  grid->addWidget(patchSelect_, 1, 2);

  // Each cell shows the note that NoteAtGridCell gives for its column and row. Note the argument
  // order, column first. SyncNoteGrid goes the other way, through NoteGridCell, to select the cell
  // of the channel's drum note.
  noteGrid_ = new QTableWidget(kNoteGridRows, kNoteGridColumns, page);
  noteGrid_->setObjectName("NoteGrid");
  SetHint(noteGrid_, "|Select note (drum)");
  noteGrid_->horizontalHeader()->hide();
  noteGrid_->verticalHeader()->hide();
  noteGrid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  noteGrid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The 16 rows do not fit: a scroll bar that is always there keeps the eighth column in view.
  noteGrid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Each row is 14 px high. That is what leaves the grid shorter than its content and makes the
  // vertical scroll bar needed.
  noteGrid_->verticalHeader()->setDefaultSectionSize(14);
  noteGrid_->setSelectionMode(QAbstractItemView::SingleSelection);
  // Cells can only be selected, never edited, so their numbers always stay the values
  // NoteAtGridCell produced.
  noteGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  noteGrid_->setStyleSheet("QTableWidget { font-size: 9px; gridline-color: #a0a0a0; }"
                           "QTableWidget::item:selected { background: #FFD0D0; color: black; }");
  for (int r = 0; r < kNoteGridRows; ++r)
    for (int c = 0; c < kNoteGridColumns; ++c) {
      auto* item = new QTableWidgetItem(QString::number(NoteAtGridCell(c, r)));
      item->setTextAlignment(Qt::AlignCenter);
      noteGrid_->setItem(r, c, item);
    }
  // The grid spans all three columns and gets the only row stretch on the page, so it takes any
  // spare height.
  grid->addWidget(noteGrid_, 2, 0, 1, 3);
  grid->setRowStretch(2, 1);

  // Bank and controller sit in a nested grid, so their columns size independently of the three
  // columns above.
  auto* bottom = new QGridLayout;
  bottom->addWidget(SmallLabel("Bank", page), 0, 0);
  bottom->addWidget(bankSelect_, 1, 0);
  bottom->addWidget(SmallLabel("Controller", page), 0, 1);
  bottom->addWidget(ctrlNumSelect_, 1, 1);
  bottom->addWidget(SmallLabel("set to", page), 0, 2);
  bottom->addWidget(ctrlValSelect_, 1, 2);
  grid->addLayout(bottom, 3, 0, 1, 3);
  return page;
}

// Row 0 holds the file row. Rows 1 and 2 hold the ten knobs. Row 3 holds stretch and reverse, row
// 4 the fade and stereo boxes, row 5 the cut groups, and row 6 the scope. Row 7 is an empty
// stretch that keeps everything packed at the top.
QWidget* TChannelSettingsWindow::BuildSamplePage() {
  auto* page = new QWidget;
  page->setObjectName("WAVSheet");
  auto* grid = new QGridLayout(page);
  grid->setContentsMargins(4, 4, 4, 4);
  grid->setSpacing(2);
  loadButton_ = new QToolButton(page);
  loadButton_->setObjectName("SpeedButton2");
  loadButton_->setText("...");
  loadButton_->setAutoRaise(true);
  SetHint(loadButton_, "|Load a sample");
  fileNameBox_ = new QComboBox(page);
  fileNameBox_->setObjectName("FileNameBox");
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(loadButton_);
  fileRow->addWidget(fileNameBox_, 1);
  grid->addLayout(fileRow, 0, 0, 1, 5);

  // On this page each knob's move speed is a quarter of its maximum, for example 4096 and 1024 for
  // the stereo delay.
  fxWheel_ = NewKnob(page, "FXWheel", 256, 64, "First effect");
  fxSineVolWheel_ = NewKnob(page, "FXSineVolWheel", 256, 64, "Second effect mix");
  fxSineWheel_ = NewKnob(page, "FXSineWheel", 256, 64, "Second effect sine");
  fx3Wheel_ = NewKnob(page, "FX3Wheel", 512, 128, "Third effect (phaser)");
  attackWheel_ = NewKnob(page, "AttackWheel", 1024, 256, "Attack");
  decayWheel_ = NewKnob(page, "DecayWheel", 1024, 256, "Decay");
  resWheel_ = NewKnob(page, "ResWheel", 1020, 256, "Resonance");
  cutOffWheel_ = NewKnob(page, "CutOffWheel", 1020, 256, "Cutoff");
  preAmpWheel_ = NewKnob(page, "PreAmpWheel", 256, 64, "Preamp");
  stDelWheel_ = NewKnob(page, "StDelWheel", 4096, 1024, "Stereo delay");
  // Each knob is paired with its caption. The loop below counts to a fixed 10, so a knob added
  // here also needs that count raised.
  const std::pair<TKnob*, const char*> knobs[] = {
      {fxWheel_, "FX1"},   {fxSineVolWheel_, "Mix"}, {fxSineWheel_, "Sine"}, {fx3Wheel_, "Phase"},
      {attackWheel_, "Att"}, {decayWheel_, "Dec"},    {resWheel_, "Res"},     {cutOffWheel_, "Cut"},
      {preAmpWheel_, "Pre"}, {stDelWheel_, "StDel"}};
  for (int i = 0; i < 10; ++i) {
    auto* cell = new QVBoxLayout;
    cell->setSpacing(0);
    cell->addWidget(knobs[i].first, 0, Qt::AlignHCenter);
    cell->addWidget(SmallLabel(knobs[i].second, page), 0, Qt::AlignHCenter);
    // Knob i goes to row 1 + i / 5 and column i % 5. For example, i = 7 (Cut) lands in row 2,
    // column 2.
    grid->addLayout(cell, 1 + i / 5, i % 5);
  }

  // The stretch picker takes 0..128, one more than the 127 used by the MIDI pickers.
  stretchSelect_ = NewPicker(page, "StretchSelect", 0, 128, 3);
  SetHint(stretchSelect_, "|Stretch to match the tempo");
  stretchMenuButton_ = new QToolButton(page);
  stretchMenuButton_->setObjectName("StretchMenuButton");
  stretchMenuButton_->setText("Stretch");
  // With InstantPopup, a click opens the stretch menu straight away instead of firing a button
  // action. The menu is owned by the button and is created empty here.
  stretchMenuButton_->setPopupMode(QToolButton::InstantPopup);
  auto* stretchMenu = new QMenu(stretchMenuButton_);
  stretchMenu->setObjectName("StretchMenu");
  stretchMenuButton_->setMenu(stretchMenu);
  fadeBox_ = new QCheckBox("Fade L to R", page);
  fadeBox_->setObjectName("FadeBox");
  reverseBox_ = new QCheckBox("Rev Stereo", page);
  reverseBox_->setObjectName("ReverseBox");
  reverseSampleBox_ = new QCheckBox("Reverse", page);
  reverseSampleBox_->setObjectName("ReverseSampleBox");
  auto* stretchRow = new QHBoxLayout;
  stretchRow->addWidget(stretchMenuButton_);
  stretchRow->addWidget(stretchSelect_);
  stretchRow->addWidget(reverseSampleBox_);
  grid->addLayout(stretchRow, 3, 0, 1, 5);
  auto* boxRow = new QHBoxLayout;
  boxRow->addWidget(fadeBox_);
  boxRow->addWidget(reverseBox_);
  grid->addLayout(boxRow, 4, 0, 1, 5);

  // The cut and cut-by groups both take 0..99 and are two digits wide.
  cutSelect_ = NewPicker(page, "CutSelect", 0, 99, 2);
  SetHint(cutSelect_, "|Cut which group?");
  cutBySelect_ = NewPicker(page, "CutBySelect", 0, 99, 2);
  SetHint(cutBySelect_, "|Cut by which group?");
  cutItselfBtn_ = new QToolButton(page);
  cutItselfBtn_->setObjectName("CutItselfBtn");
  cutItselfBtn_->setText("cut itself");
  SetHint(cutItselfBtn_, "|Cut itself when retriggered");
  auto* cutRow = new QHBoxLayout;
  cutRow->addWidget(SmallLabel("Cut", page));
  cutRow->addWidget(cutSelect_);
  cutRow->addWidget(SmallLabel("Cut by", page));
  cutRow->addWidget(cutBySelect_);
  cutRow->addWidget(cutItselfBtn_);
  grid->addLayout(cutRow, 5, 0, 1, 5);

  scope_ = new TWaveScope(page);
  scope_->setObjectName("WAVScope");
  scope_->setFixedSize(200, 65);
  scope_->setCursor(Qt::CrossCursor);
  // The scope keeps a fixed 200x65 size and is centred across all five columns instead of
  // stretching with them.
  grid->addWidget(scope_, 6, 0, 1, 5, Qt::AlignHCenter);
  grid->setRowStretch(7, 1);
  return page;
}

// The page is a single column: the pitchable box, the middle note label, and the keyboard in a
// scroll area that scrolls only sideways. A trailing stretch keeps them at the top.
QWidget* TChannelSettingsWindow::BuildPitchPage() {
  auto* page = new QWidget;
  page->setObjectName("PitchSheet");
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(4, 4, 4, 4);
  pitchableBox_ = new QCheckBox("Pitchable", page);
  pitchableBox_->setObjectName("PitchableBox");
  SetHint(pitchableBox_, "|Modified by the main pitch?");
  // The label is built for note 60 until FillPitchPage shows the channel's own middle note.
  middleNoteLabel_ = new QLabel(QString::fromStdString(MiddleNoteLabel(60)), page);
  middleNoteLabel_->setObjectName("MiddleNoteLabel");
  keyboardBox_ = new QScrollArea(page);
  keyboardBox_->setObjectName("KeyboardBox");
  keyboardBox_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  keyboardBox_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  keyboard_ = new TPianoKeyboard;
  keyboard_->setObjectName("MIDIKeyboard");
  keyboard_->setFixedSize(751, 77);
  keyboard_->setCursor(Qt::PointingHandCursor);
  keyboardBox_->setWidget(keyboard_);
  // The height is the keyboard's 77 px, plus the horizontal scroll bar's preferred height, plus 4
  // px. This lets the whole keyboard height show without a vertical scroll.
  keyboardBox_->setFixedHeight(77 + keyboardBox_->horizontalScrollBar()->sizeHint().height() + 4);
  keyboardBox_->horizontalScrollBar()->setValue(250);
  column->addWidget(pitchableBox_);
  column->addWidget(middleNoteLabel_);
  column->addWidget(keyboardBox_);
  column->addStretch(1);
  return page;
}

// Row 0 holds the five delay knobs. Row 1 holds echoes, row 2 the time slider, and row 3 the
// shuffle box. Row 4 stretches to keep them at the top.
QWidget* TChannelSettingsWindow::BuildDelayPage() {
  auto* page = new QWidget;
  page->setObjectName("DelaySheet");
  auto* grid = new QGridLayout(page);
  grid->setContentsMargins(4, 4, 4, 4);
  delayFeedWheel_ = NewKnob(page, "DelayFeedWheel", 256, 64, "Delay feedback");
  delayPanWheel_ = NewKnob(page, "DelayPanWheel", 256, 64, "Delay pan");
  // Delay pitch alone uses 240 and 60; the other delay knobs use 256 and 64.
  delayPitchWheel_ = NewKnob(page, "DelayPitchWheel", 240, 60, "Delay pitch");
  delayResoWheel_ = NewKnob(page, "DelayResoWheel", 256, 64, "Delay resonance");
  delayCutOffWheel_ = NewKnob(page, "DelayCutOffWheel", 256, 64, "Delay cutoff");
  const std::pair<TKnob*, const char*> knobs[] = {{delayFeedWheel_, "Feed"}, {delayPanWheel_, "Pan"},
                                                   {delayPitchWheel_, "Pitch"}, {delayResoWheel_, "Reso"},
                                                   {delayCutOffWheel_, "Cut"}};
  for (int i = 0; i < 5; ++i) {
    auto* cell = new QVBoxLayout;
    cell->addWidget(knobs[i].first, 0, Qt::AlignHCenter);
    cell->addWidget(SmallLabel(knobs[i].second, page), 0, Qt::AlignHCenter);
    grid->addLayout(cell, 0, i);
  }
  // The echo count is limited to 1..9, so it can never be zero.
  echoSelect_ = NewPicker(page, "EchoSelect", 1, 9, 2);
  SetHint(echoSelect_, "|Delay max number of echoes");
  grid->addWidget(SmallLabel("Echoes", page), 1, 0, 1, 2);
  grid->addWidget(echoSelect_, 1, 2, 1, 2);
  delaySlider_ = new TTrackSlider(page);
  delaySlider_->setObjectName("DelayDelaySlider");
  delaySlider_->setFixedSize(113, 37);
  // The delay time runs 0..256, and both page steps and ticks are 16. That gives ticks at 0, 16,
  // ..., 256, which is 17 marks.
  delaySlider_->SetRange(0, 256);
  delaySlider_->SetPageSize(16);
  delaySlider_->SetFrequency(16);
  delaySlider_->SetnBigTicks(4);
  delaySlider_->SetKnobIL(&BuiltinSliderKnob(true));
  delaySlider_->SetFocusOnClick(true);
  // The slider can take focus. While it has focus, ChannelSwitchKeysAllowed refuses the window's
  // Page Up/Down, so the slider keeps those keys.
  delaySlider_->SetCanGetFocus(true);
  SetHint(delaySlider_, "|Delay time");
  grid->addWidget(SmallLabel("Time", page), 2, 0);
  grid->addWidget(delaySlider_, 2, 1, 1, 4);
  shuffleBox_ = new QCheckBox("Shuffled", page);
  shuffleBox_->setObjectName("ShuffleBox");
  SetHint(shuffleBox_, "|Delay will follow the shuffle too");
  grid->addWidget(shuffleBox_, 3, 0, 1, 5);
  grid->setRowStretch(4, 1);
  return page;
}

// The two lists are filled by FillLists with one row per channel, so a row index is a channel
// number. Mix allows one target; random allows any number of channels.
QWidget* TChannelSettingsWindow::BuildMixPage() {
  auto* page = new QWidget;
  page->setObjectName("Tab95Sheet1");
  auto* grid = new QGridLayout(page);
  grid->setContentsMargins(4, 4, 4, 4);
  mixList_ = new QListWidget(page);
  mixList_->setObjectName("ChanList_Mix");
  mixList_->setSelectionMode(QAbstractItemView::SingleSelection);
  SetHint(mixList_, "|Channel to mix with");
  randList_ = new QListWidget(page);
  randList_->setObjectName("ChanList_Rand");
  randList_->setSelectionMode(QAbstractItemView::MultiSelection);
  // With PreventContextMenu, right-clicks on the random list open no menu, and the event is not
  // passed on to the page either.
  randList_->setContextMenuPolicy(Qt::PreventContextMenu);
  grid->addWidget(SmallLabel("Mix with", page), 0, 0);
  grid->addWidget(SmallLabel("Random with", page), 0, 1);
  grid->addWidget(mixList_, 1, 0);
  grid->addWidget(randList_, 1, 1);
  return page;
}
