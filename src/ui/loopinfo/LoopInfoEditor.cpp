/*
 * Builds the loop info dialog and its text box. TInfoTextEdit adds Ctrl+B/I/U format toggles and
 * accepts pasted RTF (through ReadRtf and InsertRichText) or images before falling back to
 * QTextEdit's own paste. TLoopInfoDialog writes the title, link and show-on-open flag into the
 * document as each field changes, but converts the rich text only in TakeText when the dialog
 * finishes, and only if textChanged_ says it was edited. EditModally fills the fields with
 * filling_ set, so loading them does not mark the song modified, and then runs the dialog modally.
 */
#include "ui/loopinfo/LoopInfoEditor.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QScreen>
#include <QVBoxLayout>

#include "engine/Engine.h"
#include "frontend/LoopDocument.h"
#include "ui/loopinfo/RichTextConvert.h"

namespace {

// Rich text arrives from other programs under one of these types.
const char* const kRtfTypes[] = {"text/rtf", "application/rtf", "text/richtext"};

// Returns the data of the first type in kRtfTypes order that the source carries, or an empty array
// when it has none; callers treat empty as no RTF.
QByteArray RtfOf(const QMimeData* source) {
  for (const char* type : kRtfTypes)
    if (source->hasFormat(type)) return source->data(type);
  return {};
}

}  // namespace

TInfoTextEdit::TInfoTextEdit(QWidget* parent) : QTextEdit(parent) {
  setTabChangesFocus(true);  // a field of a form: Tab goes on to the link
  // Text typed without an explicit size gets kInfoDefaultPointSize; RichTextFromDocument falls
  // back to this same default font size for fragments that have no size of their own.
  QFont font = document()->defaultFont();
  font.setPointSizeF(kInfoDefaultPointSize);
  document()->setDefaultFont(font);
  // Bold, italic and underline keys, as word processors have them.
  struct Key {
    const char* keys;
    // Each toggle reads the current format (now) and writes only the property it flips into f, so
    // merging f leaves every other property as it was; weights of DemiBold and above count as
    // bold.
    std::function<void(QTextCharFormat&, const QTextCharFormat&)> toggle;
  } keys[] = {
      {"Ctrl+B", [](QTextCharFormat& f, const QTextCharFormat& now) { f.setFontWeight(now.fontWeight() >= QFont::DemiBold ? QFont::Normal : QFont::Bold); }},
      {"Ctrl+I", [](QTextCharFormat& f, const QTextCharFormat& now) { f.setFontItalic(!now.fontItalic()); }},
      {"Ctrl+U", [](QTextCharFormat& f, const QTextCharFormat& now) { f.setFontUnderline(!now.fontUnderline()); }},
  };
  for (const Key& k : keys) {
    auto* action = new QAction(this);
    action->setShortcut(QKeySequence(k.keys));
    // WidgetShortcut: the keys fire only while this text box has focus.
    action->setShortcutContext(Qt::WidgetShortcut);
    connect(action, &QAction::triggered, this, [this, toggle = k.toggle] {
      QTextCharFormat change;
      toggle(change, currentCharFormat());
      // Merging applies the change to the selection, or to the format of the next typed text when
      // nothing is selected.
      mergeCurrentCharFormat(change);
    });
    addAction(action);
  }
}

bool TInfoTextEdit::canInsertFromMimeData(const QMimeData* source) const {
  // Claims images and non-empty RTF even where QTextEdit on its own would refuse them.
  return source->hasImage() || !RtfOf(source).isEmpty() || QTextEdit::canInsertFromMimeData(source);
}

void TInfoTextEdit::insertFromMimeData(const QMimeData* source) {
  QTextCursor cursor = textCursor();
  // When the source carries both RTF and an image, the RTF wins.
  if (const QByteArray rtf = RtfOf(source); !rtf.isEmpty()) {
    InsertRichText(cursor, ReadRtf(std::string_view(rtf.constData(), static_cast<size_t>(rtf.size()))));
  } else if (source->hasImage()) {
    InsertPicture(cursor, qvariant_cast<QImage>(source->imageData()));
  } else {
    QTextEdit::insertFromMimeData(source);
    // Returns early so the local cursor copy is not written back over the position the base class
    // set.
    return;
  }
  // InsertRichText and InsertPicture moved only the local copy, so it is written back to put the
  // edit's cursor after the inserted content.
  setTextCursor(cursor);
}

// Keeps references to the document and engine, so both must outlive the dialog.
TLoopInfoDialog::TLoopInfoDialog(TLoopDocument& document, TEngine& engine, QWidget* parent)
    : QDialog(parent, Qt::Tool), document_(document), engine_(engine) {
  setObjectName("SetInfoForm");
  setWindowTitle("Loop info");
  setModal(true);
  title_ = new QLineEdit(this);
  title_->setObjectName("TitleEdit");
  text_ = new TInfoTextEdit(this);
  text_->setObjectName("InfoEdit");
  link_ = new QLineEdit(this);
  link_->setObjectName("URLEdit");
  showOnOpen_ = new QCheckBox("Show it on open", this);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("Title", this));
  layout->addWidget(title_);
  layout->addWidget(new QLabel("Info (you can paste any RTF data (like bitmaps) too)", this));
  // Stretch 1 gives the text box all the extra height when the dialog is resized.
  layout->addWidget(text_, 1);
  layout->addWidget(new QLabel("URL", this));
  layout->addWidget(link_);
  layout->addWidget(showOnOpen_);
  layout->addWidget(buttons);
  resize(420, 360);

  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  // finished is emitted however the dialog ends (OK, Escape or closing the window), so the text is
  // always taken.
  connect(this, &QDialog::finished, this, [this] { TakeText(); });
  connect(title_, &QLineEdit::textChanged, this, [this](const QString& t) {
    // filling_ is set while EditModally loads the fields, so loading does not count as an edit.
    if (filling_) return;
    document_.Info().title = t.toStdString();
    Changed();
    // Only the title affects the caption, so only this field renews it.
    document_.RenewCaption();
  });
  connect(link_, &QLineEdit::textChanged, this, [this](const QString& t) {
    if (filling_) return;
    document_.Info().link = t.toStdString();
    Changed();
  });
  connect(showOnOpen_, &QCheckBox::toggled, this, [this](bool on) {
    if (filling_) return;
    document_.Info().showOnOpen = on;
    Changed();
  });
  connect(text_, &QTextEdit::textChanged, this, [this] {
    if (filling_) return;
    // The text is only flagged here and converted once in TakeText, rather than on every
    // keystroke.
    textChanged_ = true;
    Changed();
  });
}

void TLoopInfoDialog::Changed() { engine_.Song().SetModified(); }

void TLoopInfoDialog::TakeText() {
  // With no edit since the last fill, the stored text is left untouched rather than rewritten
  // through a round trip of conversion.
  if (!textChanged_) return;
  // Cleared first so a second call converts nothing until a new edit comes in.
  textChanged_ = false;
  document_.Info().text = RichTextFromDocument(*text_->document());
}

void TLoopInfoDialog::EditModally() {
  const TLoopInfo& info = document_.Info();
  filling_ = true;
  title_->setText(QString::fromStdString(ToUtf8(info.title)));
  link_->setText(QString::fromStdString(ToUtf8(info.link)));
  showOnOpen_->setChecked(info.showOnOpen);
  RichTextToDocument(info.text, *text_->document());
  text_->document()->setModified(false);
  filling_ = false;
  // Any flag left from before this fill is dropped, so only edits made in this session are taken.
  textChanged_ = false;
  // Centres the dialog on the primary screen; if there is no screen, it stays where it is.
  if (QScreen* screen = QGuiApplication::primaryScreen()) move(screen->availableGeometry().center() - rect().center());
  title_->setFocus();
  // exec blocks until the dialog finishes, and TakeText has run through finished before it
  // returns.
  exec();
}
