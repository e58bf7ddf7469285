// The widgets of the settings window: its four pages.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "engine/Engine.h"
#include "ui/controls/Slider.h"
#include "ui/settings/SettingsWindow.h"

namespace {

// The window is fixed at this size by setFixedSize, so the layouts below must fit in it.
constexpr int kClientWidth = 320;
constexpr int kClientHeight = 350;

QComboBox* NewList(QWidget* parent, const char* name) {
  auto* box = new QComboBox(parent);
  box->setObjectName(name);
  // Lists size to about 20 characters instead of their longest entry, so long device names cannot
  // widen the window.
  box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  box->setMinimumContentsLength(20);
  return box;
}

QRadioButton* NewRadio(QWidget* parent, QButtonGroup* group, int id, const char* name, const char* text) {
  auto* radio = new QRadioButton(QString::fromUtf8(text), parent);
  radio->setObjectName(name);
  // The id given here is what idClicked reports, so the bank and rendering ids double as the
  // values stored in the engine and options.
  group->addButton(radio, id);
  return radio;
}

}  // namespace

TSettingsWindow::TSettingsWindow(const TSideWindowHost& host)
    : TSettingsSideWindow(host.mainWindow, Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      host_(host),
      engine_(*host.engine) {
  // If bounds are saved with SaveWindowBounds, this name becomes part of their key.
  setObjectName("MIDIForm");
  setWindowTitle("Settings");
  QFont f = font();
  // The font is set before any child exists, so each widget built below inherits the 11-pixel
  // size.
  f.setPixelSize(11);
  setFont(f);
  pages_ = new QTabWidget(this);
  pages_->setObjectName("PageControl");
  // The tabs keep indexes 0 to 3 in this order, and the F1 help chooses its section by index.
  pages_->addTab(BuildMidiPage(), "MIDI");
  pages_->addTab(BuildWavPage(), "WAV");
  pages_->addTab(BuildGeneralPage(), "General");
  pages_->addTab(BuildPluginsPage(), "Plugins");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(pages_);
  setFixedSize(kClientWidth, kClientHeight);
  // Binding runs only after every page is built, since each Bind method connects to the widget
  // pointers the builders have just set.
  BindMidiPage();
  BindWavPage();
  BindGeneralPage();
  BindPluginsPage();
  BindHelpKey();
  // Filled when shown: listing the MIDI ports before the sound output opens would take the
  // program's name on the sound server from it.
}

// CPU measuring is switched off so that it does not go on after the window is gone.
TSettingsWindow::~TSettingsWindow() { engine_.Output().SetCpuMeasuring(false); }

std::unique_ptr<TSettingsSideWindow> TSettingsWindow::Make(const TSideWindowHost& host) {
  return std::make_unique<TSettingsWindow>(host);
}

QWidget* TSettingsWindow::BuildMidiPage() {
  auto* page = new QWidget;
  auto* grid = new QGridLayout(page);
  grid->addWidget(new QLabel("Sync input", page), 0, 0);
  midiInput_ = NewList(page, "MidiInputBox");
  grid->addWidget(midiInput_, 1, 0);
  grid->addWidget(new QLabel("Output", page), 2, 0);
  midiOutput_ = NewList(page, "MidiOutputBox");
  grid->addWidget(midiOutput_, 3, 0);
  auto* bank = new QGroupBox("Bank select method", page);
  bank->setObjectName("BankSelectGroup");
  bankMethod_ = new QButtonGroup(bank);
  auto* radios = new QVBoxLayout(bank);
  // The ids are the bank select method values handed to SetBankSelectMethod on a click.
  radios->addWidget(NewRadio(bank, bankMethod_, BankController0, "BankController0", "Controller 0"));
  radios->addWidget(NewRadio(bank, bankMethod_, BankController32, "BankController32", "Controller 32"));
  grid->addWidget(bank, 4, 0);
  grid->setRowStretch(5, 1);
  return page;
}

TTrackSlider* TSettingsWindow::NewMixSlider(QWidget* parent, const char* name) {
  auto* slider = new TTrackSlider(parent);
  slider->setObjectName(name);
  slider->SetOrientation(TTrackSlider::Horizontal);
  // Positions are milliseconds from 0 to kMixSliderMaxMs: arrows move 1, page keys 10, and ticks
  // fall every 50.
  slider->SetRange(0, kMixSliderMaxMs);
  slider->SetLineSize(1);
  slider->SetPageSize(10);
  slider->SetFrequency(50);
  slider->SetTickMarks(TTrackSlider::TicksBottomRight);
  slider->setFixedHeight(26);
  return slider;
}

QWidget* TSettingsWindow::BuildWavPage() {
  auto* page = new QWidget;
  auto* grid = new QGridLayout(page);
  grid->setVerticalSpacing(3);
  grid->addWidget(new QLabel("Sound output", page), 0, 0, 1, 2);
  soundOutput_ = NewList(page, "DSDriverBox");
  grid->addWidget(soundOutput_, 1, 0, 1, 2);
  formatLabel_ = new QLabel("(not opened)", page);
  formatLabel_->setObjectName("FormatLabel");
  grid->addWidget(formatLabel_, 2, 0, 1, 2);

  auto* mixing = new QGroupBox("Mixing Buffer", page);
  mixing->setObjectName("MixingBufferGroup");
  auto* sliders = new QGridLayout(mixing);
  sliders->setVerticalSpacing(4);
  bufferLabel_ = new QLabel(mixing);
  bufferLabel_->setObjectName("BufLLabel");
  bufferSlider_ = NewMixSlider(mixing, "BufLSlider");
  aheadLabel_ = new QLabel(mixing);
  aheadLabel_->setObjectName("AheadBufLabel");
  aheadSlider_ = NewMixSlider(mixing, "AheadBufSlider");
  sliders->addWidget(bufferLabel_, 0, 0, 1, 3);
  sliders->addWidget(bufferSlider_, 1, 0, 1, 3);
  sliders->addWidget(aheadLabel_, 2, 0, 1, 3);
  sliders->addWidget(aheadSlider_, 3, 0, 1, 3);
  underrunsLabel_ = new QLabel("underruns: 0", mixing);
  underrunsLabel_->setObjectName("UnderrunsLabel");
  sliders->addWidget(underrunsLabel_, 4, 0);
  auto* usageCaption = new QLabel("CPU usage:", mixing);
  usageCaption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  sliders->addWidget(usageCaption, 4, 1);
  usageLabel_ = new QLabel("00%", mixing);
  usageLabel_->setObjectName("UsageLabel");
  usageLabel_->setToolTip("CPU usage of the mixing (click: faster updates)");
  usageLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // Events on the label pass through this window's eventFilter; the tooltip ties a click to faster
  // updates, kFastUsageMs instead of kSlowUsageMs.
  usageLabel_->installEventFilter(this);
  sliders->addWidget(usageLabel_, 4, 2);
  grid->addWidget(mixing, 3, 0, 1, 2);

  auto* rendering = new QGroupBox("Rendering method", page);
  rendering->setObjectName("RenderingMethodGroup");
  remainder_ = new QButtonGroup(rendering);
  auto* radios = new QVBoxLayout(rendering);
  radios->setSpacing(0);
  // The id is stored as-is into Renderer().remainder and renderingRemainder when the button is
  // clicked.
  radios->addWidget(NewRadio(rendering, remainder_, RemainderCut, "CutRemain", "Cut remainder"));
  radios->addWidget(NewRadio(rendering, remainder_, RemainderLeave, "LeaveRemain", "Leave remainder"));
  radios->addWidget(NewRadio(rendering, remainder_, RemainderWrap, "WrapRemain", "Wrap remainder"));
  grid->addWidget(rendering, 4, 0);
  surround_ = new QCheckBox("Surround", page);
  surround_->setObjectName("SurroundBox");
  grid->addWidget(surround_, 4, 1, Qt::AlignTop);
  grid->setRowStretch(5, 1);

  // The timer belongs to the window, not the page, and starts at the slow interval; it is
  // connected in BindWavPage and not started here.
  usageTimer_ = new QTimer(this);
  usageTimer_->setObjectName("CPUTimer");
  usageTimer_->setInterval(kSlowUsageMs);
  return page;
}

QCheckBox* TSettingsWindow::NewOption(QWidget* parent, const char* name, const char* text,
                                      bool TMainWindowSettings::*option) {
  auto* box = new QCheckBox(QString::fromUtf8(text), parent);
  box->setObjectName(name);
  // options_ keeps each box with its field, so BindGeneralPage can connect every box in one loop.
  options_.emplace_back(box, option);
  return box;
}

QWidget* TSettingsWindow::BuildGeneralPage() {
  auto* page = new QWidget;
  auto* grid = new QGridLayout(page);
  grid->setVerticalSpacing(2);
  using S = TMainWindowSettings;
  // One row per option; '&' marks the letter that, with Alt, toggles the box.
  const struct {
    const char* name;
    const char* text;
    bool S::*option;
  } boxes[] = {{"EasyMoveBox", "&Easy move", &S::easyMove},
               {"AutoArrangeBox", "&Auto arrange", &S::autoArrange},
               {"SplashBox", "&Startup splash screen", &S::splashScreen},
               {"MouseUseBox", "&Use both mouse buttons", &S::mouseUse},
               {"AutoMaximizeBox", "Auto &maximize window", &S::autoMaximize},
               {"LedsOverBox", "&Position leds over knobs", &S::ledsOver},
               {"AdjustNameBox", "Auto set channel &name", &S::adjustChannelName},
               {"CloseDSBox", "Auto close &sound output", &S::closeDS},
               {"PreviewBox", "&Preview in open dialog", &S::previewWav}};
  int row = 0;
  // The nine boxes fill rows 0 to 8, so the style row is 9, the button row is 10 and the stretch
  // goes at row 11.
  for (const auto& b : boxes) grid->addWidget(NewOption(page, b.name, b.text, b.option), row++, 0, 1, 2);
  grid->addWidget(new QLabel("Style", page), row, 0);
  styleBox_ = NewList(page, "StyleBox");
  // 12 replaces the 20 characters NewList sets, since the style names sit beside a label.
  styleBox_->setMinimumContentsLength(12);
  grid->addWidget(styleBox_, row++, 1);
  associate_ = new QPushButton("associate TXP files ", page);
  associate_->setObjectName("AssociateButton");
  grid->addWidget(associate_, row++, 0, 1, 2);
  grid->setRowStretch(row, 1);
  return page;
}

QWidget* TSettingsWindow::BuildPluginsPage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  auto* group = new QGroupBox("DSP plugins", page);
  group->setObjectName("PluginGroup");
  plugin_ = new QCheckBox("Enable multiple DSP plugin", group);
  plugin_->setObjectName("PluginBox");
  (new QVBoxLayout(group))->addWidget(plugin_);
  layout->addWidget(group);
  // The stretch holds the group at the top of the page.
  layout->addStretch(1);
  return page;
}
