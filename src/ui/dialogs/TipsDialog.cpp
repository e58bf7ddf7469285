/*
 * Shows one tip at a time from a fixed list in a modal tool dialog, starting at the index stored
 * under "Next Tip" and wrapping around at either end. The constructor reads both settings (the
 * checkbox state and the start index), and ShowTip folds any index into the list's range. done
 * writes both settings back, with the index moved one past the tip on screen, however the dialog
 * is closed. Show builds the dialog on the stack and runs exec, so done always runs before the
 * dialog is destroyed.
 */
#include "ui/dialogs/TipsDialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/SettingsStore.h"
#include "frontend/MainWindowRules.h"

namespace {
// Both keys go through MainSettingsKey. The constructor and ShowAtStartup read them, and done is
// where they are written.
const char kShowTipsKey[] = "Show Tips";
const char kNextTipKey[] = "Next Tip";
}  // namespace

// The list is built once, on the first call. Its size is the modulus used by ShowTip and done, so
// adding or removing a tip moves where the cycle wraps. A stored index that becomes too large is
// folded back by ShowTip.
const QStringList& TTipsDialog::Tips() {
  static const QStringList tips = {
      "Check the help file (Help, Contents) to learn Tamborix...",
      "Use the left numeric keyboard keys to quickly mute/unmute the first ten channels (CTRL key for solo)...",
      "Press the CTRL key while setting a dot volume to adjust the whole line volumes...",
      "Use the 'line' mode on the piano keyboard to transpose...",
      "Right click any wheel to move it more accurately...",
      "You can easily drop WAV files from your file manager to any of the channel buttons...",
      "Dropping a WAV file anywhere but on a channel button will create a new channel...",
      "The space bar starts the loop while the L key toggles the loop led...",
      "So MIDI and samples can't be used together? No. Just select the 'MIDI only' or 'WAV only' menu option "
      "when you want to switch between them...",
      "Use the 'Collect Samples' menu option to copy all the WAV samples you used in one directory when you "
      "want to share your own loops with somebody else...",
      "The 'Collect Samples' menu option is just grayed when your loop doesn't contain any sample to collect...",
      "Almost every panel on the main window is detachable (right click)...",
      "Double click anywhere on the main window to minimize/maximize it...",
      "Use the SHIFT key to quickly show the graph edit window. V & P keys show the wheels while K shows the "
      "piano keyboard...",
      "Use the right mouse button on the graph edit window to draw 'fading' lines...",
      "'Render WAV...' (Ctrl+W) writes the pattern, or the whole song when the loop led is on, to a WAV file. "
      "With 'Wrap remainder' the file loops seamlessly...",
      "tamborix-cli renders, plays and describes loops from a terminal: try 'tamborix-cli --help'...",
      "Any question or problem? The manual (Help, Contents) answers most of them...",
      "Tips of the day can damage your brain...",
  };
  return tips;
}

bool TTipsDialog::ShowAtStartup(const TSettingsStore& settings) {
  // Defaults to false, so a settings store without the key does not open the dialog at start-up.
  return settings.ReadBool(MainSettingsKey(kShowTipsKey), false);
}

TTipsDialog::TTipsDialog(TSettingsStore& settings, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), settings_(settings) {
  setObjectName("TipsForm");
  setWindowTitle("And now for some annoying tips...");
  setModal(true);
  setAutoFillBackground(true);
  QPalette silver = palette();
  silver.setColor(QPalette::Window, QColor(192, 192, 192));
  setPalette(silver);

  auto* header = new QLabel("Welcome at ...", this);
  header->setObjectName("HeaderLabel");
  QFont big = header->font();
  big.setPointSizeF(big.pointSizeF() * 1.6);
  big.setBold(true);
  header->setFont(big);
  auto* question = new QLabel("Read this:", this);
  question->setObjectName("QuestionLabel");
  tip_ = new QLabel(this);
  tip_->setObjectName("TipLabel");
  tip_->setWordWrap(true);
  tip_->setFixedSize(360, 72);
  tip_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  tip_->setFrameShape(QFrame::StyledPanel);
  tip_->setMargin(6);
  tip_->setAutoFillBackground(true);
  QPalette paper = tip_->palette();
  paper.setColor(QPalette::Window, QColor(255, 255, 225));
  tip_->setPalette(paper);
  annoy_ = new QCheckBox("Annoy me next time", this);
  annoy_->setObjectName("AnnoyBox");
  // The box starts from the same stored value that ShowAtStartup reads, so unticking it here turns
  // off the start-up display once done saves it.
  annoy_->setChecked(ShowAtStartup(settings));
  next_ = new QPushButton("&Next", this);
  next_->setObjectName("NextButton");
  auto* close = new QPushButton("&Close", this);
  close->setObjectName("CloseButton");
  close->setDefault(true);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(annoy_);
  buttons->addStretch(1);
  buttons->addWidget(next_);
  buttons->addWidget(close);
  auto* column = new QVBoxLayout(this);
  column->addWidget(header);
  column->addWidget(question);
  column->addWidget(tip_);
  column->addLayout(buttons);
  // layout() is the column set on the dialog just above. SetFixedSize gives the dialog that
  // layout's size and stops the user resizing it.
  layout()->setSizeConstraint(QLayout::SetFixedSize);

  // index_ + 1 may equal the tip count; ShowTip wraps it to 0.
  connect(next_, &QPushButton::clicked, this, [this] { ShowTip(index_ + 1); });
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  // The stored value can lie outside the list, or be negative; ShowTip folds it into range before
  // it is used.
  ShowTip(settings.ReadInteger(MainSettingsKey(kNextTipKey), 0));
}

void TTipsDialog::ShowTip(int index) {
  const int count = static_cast<int>(Tips().size());
  // The double modulo also wraps negative indices. With 19 tips, -1 becomes (-1 + 19) % 19 = 18,
  // and 19 becomes 0.
  index_ = ((index % count) + count) % count;
  tip_->setText(Tips()[index_]);
}

void TTipsDialog::done(int result) {
  // However it closes, the choice is kept and the next time starts with a new tip.
  settings_.WriteBool(MainSettingsKey(kShowTipsKey), annoy_->isChecked());
  // Stores the tip after the one on screen, so the next opening shows a new tip. With 19 tips and
  // the last one shown (index 18), 0 is stored.
  settings_.WriteInteger(MainSettingsKey(kNextTipKey), (index_ + 1) % static_cast<int>(Tips().size()));
  QDialog::done(result);
}

void TTipsDialog::Show(QWidget* parent, TSettingsStore& settings) {
  // A stack object: exec blocks until done has run and saved the settings, and the dialog is
  // destroyed on return.
  TTipsDialog dialog(settings, parent);
  dialog.exec();
}
