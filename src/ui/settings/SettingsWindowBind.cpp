// The settings window's controls: devices act on the engine, options go into the main
// window's settings and are applied by it.
#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>

#include "engine/Engine.h"
#include "ui/controls/Slider.h"
#include "ui/settings/SettingsWindow.h"

void TSettingsWindow::BindMidiPage() {
  TSequencer& seq = engine_.Sequencer();
  // filling_ marks changes made while the controls are being filled, which must not act on the
  // engine. Index -1 is what Qt reports for a list with no current item, e.g. after it is cleared.
  connect(midiInput_, &QComboBox::currentIndexChanged, this, [this, &seq](int index) {
    if (filling_ || index < 0) return;
    seq.SetMidiInputSelection(index);
    // The input is open only while the steps follow it.
    if (seq.MidiSync()) seq.OpenMidiInput();
  });
  connect(midiOutput_, &QComboBox::currentIndexChanged, this, [this, &seq](int index) {
    if (filling_ || index < 0) return;
    seq.SetMidiOutputSelection(index);
    // Choosing an output opens it at once, unlike the input.
    seq.OpenMidiOutput();
  });
  // No filling_ check is needed: idClicked comes from clicks, not from buttons checked by code.
  connect(bankMethod_, &QButtonGroup::idClicked, this, [this, &seq](int method) {
    // The next bank sent uses it; nothing is sent now.
    seq.SetBankSelectMethod(method);
    // With no options object only the engine changes and nothing is kept for the next start.
    if (host_.options) host_.options->bankSelectMethod = method;
  });
}

void TSettingsWindow::BindWavPage() {
  connect(soundOutput_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (!filling_ && index >= 0) SoundOutputChanged(index);
  });
  connect(bufferSlider_, &TTrackSlider::OnChange, this, &TSettingsWindow::BufferSliderChanged);
  connect(aheadSlider_, &TTrackSlider::OnChange, this, &TSettingsWindow::AheadSliderChanged);
  connect(usageTimer_, &QTimer::timeout, this, &TSettingsWindow::UsageTick);
  connect(remainder_, &QButtonGroup::idClicked, this, [this](int remainder) {
    engine_.Renderer().remainder = remainder;
    if (host_.options) host_.options->renderingRemainder = remainder;
  });
  connect(surround_, &QCheckBox::toggled, this, [this](bool on) {
    if (filling_) return;
    engine_.Mixer().SetSurround(on);
    if (host_.options) host_.options->surround = on;
  });
}

void TSettingsWindow::SoundOutputChanged(int index) {
  TSoundOutput& output = engine_.Output();
  // The output is shut before the driver changes and reopened after; ShowFormat then shows the
  // format of the reopened output.
  output.ShutOutput();
  output.SetSelectedDriver(index);
  output.ReopenOutput();
  ShowFormat();
}

void TSettingsWindow::BufferSliderChanged() {
  // The rule function gets the current pair and the moved position and may change the other slider
  // too, so ApplySliders always receives both values.
  if (!filling_) ApplySliders(BufferSliderMoved(sliders_, bufferSlider_->Position()));
}

void TSettingsWindow::AheadSliderChanged() {
  if (!filling_) ApplySliders(AheadSliderMoved(sliders_, aheadSlider_->Position()));
}

// The buffer is recreated once, with both lengths in place.
void TSettingsWindow::ApplySliders(TMixSliders sliders) {
  // A pair equal to the current one returns here, so a slider signal that changes neither length
  // leaves the output alone.
  if (sliders == sliders_) return;
  sliders_ = sliders;
  ShowSliders(sliders);
  TSoundOutput& output = engine_.Output();
  output.SetAheadFrames(static_cast<int>(MsToFrames(sliders.aheadMs)));
  output.SetBufferLengthFrames(static_cast<int>(MsToFrames(sliders.bufferMs)));
  if (host_.options) {
    // The options keep the frame counts read back from the output, not the millisecond values.
    host_.options->bufferLength = output.BufferLengthFrames();
    host_.options->aheadLength = output.AheadFrames();
  }
  ShowFormat();
}

void TSettingsWindow::BindGeneralPage() {
  for (const auto& [box, option] : options_)
    connect(box, &QCheckBox::toggled, this, [this, option](bool on) {
      if (filling_ || !host_.options) return;
      host_.options->*option = on;
      OptionsChanged();
    });
  connect(styleBox_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (!filling_ && index >= 0 && host_.selectStyle) host_.selectStyle(index);
  });
  connect(associate_, &QPushButton::clicked, this, &TSettingsWindow::Associate);
}

void TSettingsWindow::OptionsChanged() {
  if (host_.optionsChanged) host_.optionsChanged();
}

void TSettingsWindow::Associate() {
  // Without the callback, the user gets a notice instead of nothing happening.
  if (!host_.associateLoopFiles) {
    QMessageBox::information(this, "Settings", "Associating loop files with Tamborix is not available.");
    return;
  }
  const QString done = host_.associateLoopFiles();
  // An empty report shows no box.
  if (!done.isEmpty()) QMessageBox::information(this, "Settings", done);
}

void TSettingsWindow::BindPluginsPage() {
  connect(plugin_, &QCheckBox::toggled, this, [this](bool on) {
    if (filling_) return;
    TDspHost& plugin = engine_.Plugin();
    if (plugin.LibraryLoaded())
      plugin.PluginBoxClick(on);
    else
      engine_.UsePlugin(on);  // the library was not loaded at start-up: try it now
    if (host_.options) host_.options->usePlugin = on;
  });
}

void TSettingsWindow::BindHelpKey() {
  // F1: the manual, at the section about the page in front.
  auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
  help->setContext(Qt::WindowShortcut);
  connect(help, &QShortcut::activated, this, [this] {
    // The manual opens as appFolder/help/index.html, with a fragment that SettingsHelpSection
    // gives for the current tab index.
    QUrl manual = QUrl::fromLocalFile(QDir(host_.appFolder).filePath("help/index.html"));
    manual.setFragment(SettingsHelpSection(pages_->currentIndex()));
    QDesktopServices::openUrl(manual);
  });
}
