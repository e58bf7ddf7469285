/*
 * A picture button that draws one frame from an image list, or from its own glyph cut into frames,
 * plus an optional caption placed by textAlign_. It draws frame ilIndex_, or the next frame while
 * shown_ is set. shown_ is what the user sees, and down_ is the state the button keeps. A left
 * press flips shown_ while the pointer stays inside. A release inside, or the caption's mnemonic
 * key, calls Click, which updates down_ and emits OnClick.
 */
#include "ui/controls/ImageButton.h"

#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcutEvent>
#include <algorithm>

#include "base/Colour.h"
#include "ui/controls/ImageList.h"
#include "ui/controls/UiHelpers.h"

TImageButton::TImageButton(QWidget* parent) : QWidget(parent) {
  resize(40, 40);
  QFont f = font();
  f.setFamily("Arial");
  f.setPixelSize(11);
  setFont(f);
}

TImageButton::~TImageButton() = default;

// A non-empty assigned list wins over the glyph. With neither, nothing is drawn and the size is
// left alone.
const TImageList* TImageButton::Pictures() const {
  if (imList_ && !imList_->Empty()) return imList_;
  if (glyphList_ && !glyphList_->Empty()) return glyphList_.get();
  return nullptr;
}

void TImageButton::SetImList(const TImageList* list) {
  imList_ = list;
  FitToImages();
}

void TImageButton::SetGlyph(const QImage& glyph) {
  glyph_ = glyph;
  if (!glyphList_) glyphList_ = std::make_unique<TImageList>();
  // The glyph is cut into numGlyphs_ frames, with its bottom-left pixel's colour as transparent.
  if (glyph.isNull())
    glyphList_->Clear();
  else
    glyphList_->CutCount(glyph, numGlyphs_, TImageList::BottomLeftColour(glyph));
  FitToImages();
}

void TImageButton::SetNumGlyphs(int n) {
  numGlyphs_ = std::max(n, 1);
  if (!glyph_.isNull()) SetGlyph(glyph_);
}

void TImageButton::ImagesChanged() { FitToImages(); }

void TImageButton::FitToImages() {
  // Pictures make the button exactly one frame in size, replacing any earlier size.
  if (const TImageList* list = Pictures()) resize(list->Width(), list->Height());
  update();
}

void TImageButton::SetILIndex(int index) {
  ilIndex_ = index;
  update();
}

void TImageButton::SetDown(bool down) {
  down_ = down;
  // Setting down_ also shows it, so SetDown draws the down frame at once.
  shown_ = down;
  update();
}

void TImageButton::SetTransparent(bool on) {
  transparent_ = on;
  setAutoFillBackground(!on);
  update();
}

void TImageButton::SetCaption(const QString& caption) {
  caption_ = caption;
  UpdateShortcut();
  update();
}

void TImageButton::SetTextAlign(int align) {
  textAlign_ = std::clamp(align, 0, 8);
  update();
}

void TImageButton::SetSpacing(int s) {
  spacing_ = s;
  update();
}

void TImageButton::SetWordWrap(bool on) {
  wordWrap_ = on;
  update();
}

void TImageButton::UpdateShortcut() {
  // Only one mnemonic grab is held at a time. The old one is released before the caption's '&'
  // letter, if any, is grabbed.
  if (shortcutId_) releaseShortcut(shortcutId_);
  shortcutId_ = 0;
  const QKeySequence key = QKeySequence::mnemonic(caption_);
  if (!key.isEmpty()) shortcutId_ = grabShortcut(key);
}

int TImageButton::TextFlags() const {
  return Qt::TextShowMnemonic | (wordWrap_ ? Qt::TextWordWrap : 0);
}

QSize TImageButton::CaptionSize() const {
  if (caption_.isEmpty()) return {0, 0};
  const int room = std::max(width() - 2 * spacing_, 1);
  // Without word wrap the box is 10000 wide, so the caption stays on one line. With wrap, the box
  // is the width less twice the spacing.
  const QRect r = fontMetrics().boundingRect(QRect(0, 0, wordWrap_ ? room : 10000, 10000), TextFlags(), caption_);
  return r.size();
}

QRect TImageButton::ImageRect() const {
  const TImageList* list = Pictures();
  const int iw = list ? list->Width() : 0;
  const int ih = list ? list->Height() : 0;
  const int s = spacing_;
  const int cx = (width() - iw) / 2, cy = (height() - ih) / 2;
  // Alignments 0-2 put the picture at the bottom with the caption above it, and 4-6 put it at the
  // top with the caption below. 3 and 7 place the picture at the left or right edge, and 8 centres
  // both. With a 40 x 40 button, a 16 x 16 picture and spacing 4, align 1 puts the picture at (12,
  // 20).
  switch (textAlign_) {
    case 0: case 1: case 2: return QRect(cx, height() - s - ih, iw, ih);
    case 3: return QRect(s, cy, iw, ih);
    case 4: case 5: case 6: return QRect(cx, s, iw, ih);
    case 7: return QRect(width() - s - iw, cy, iw, ih);
    default: return QRect(cx, cy, iw, ih);
  }
}

QRect TImageButton::CaptionRect() const {
  const QSize t = CaptionSize();
  const QRect image = ImageRect();
  const int s = spacing_;
  const int right = width() - s - t.width();
  const int centreX = (width() - t.width()) / 2, centreY = (height() - t.height()) / 2;
  // In the same example, a caption 13 high starts at y = 20 - 4 - 13 = 3.
  const int above = image.top() - s - t.height();
  const int below = image.top() + image.height() + s;
  switch (textAlign_) {
    case 0: return QRect(s, above, t.width(), t.height());
    case 1: return QRect(centreX, above, t.width(), t.height());
    case 2: return QRect(right, above, t.width(), t.height());
    case 3: return QRect(right, centreY, t.width(), t.height());
    case 4: return QRect(right, below, t.width(), t.height());
    case 5: return QRect(centreX, below, t.width(), t.height());
    case 6: return QRect(s, below, t.width(), t.height());
    case 7: return QRect(s, centreY, t.width(), t.height());
    default: return QRect(centreX, centreY, t.width(), t.height());
  }
}

void TImageButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (const TImageList* list = Pictures()) {
    const QRect r = ImageRect();
    list->Draw(p, r.left(), r.top(), ilIndex_ + (shown_ ? 1 : 0));
  }
  if (caption_.isEmpty()) return;
  const QRect r = CaptionRect();
  p.setFont(font());
  p.setPen(Qt::black);
  // A black copy one pixel down and right is the shadow. The caption colour is darkened while
  // shown.
  p.drawText(r.translated(1, 1), TextFlags(), caption_);
  uint32_t colour = FromQColor(palette().buttonText().color());
  if (shown_) colour = ColourBrightness(colour, -32);
  p.setPen(ToQColor(colour));
  p.drawText(r, TextFlags(), caption_);
}

void TImageButton::SetShown(bool shown) {
  if (shown == shown_) return;
  shown_ = shown;
  update();
}

void TImageButton::Click() {
  // A stay-down button toggles down_ on each click. Any other button returns to up.
  if (stayDown_)
    SetDown(!down_);
  else
    SetDown(false);
  emit OnClick();
}

void TImageButton::mousePressEvent(QMouseEvent* e) {
  // react_ is set true before OnMouseDown is emitted and tested after it, so anything that clears
  // it during that signal cancels the press.
  react_ = true;
  emit OnMouseDown(e->button(), e->modifiers());
  if (e->button() == Qt::RightButton && popupMenu_ && react_) {
    const bool before = shown_;
    SetShown(true);
    // The single-shot connection restores the earlier look once, when the menu closes.
    connect(popupMenu_, &QMenu::aboutToHide, this, [this, before] { SetShown(before); },
            Qt::SingleShotConnection);
    popupMenu_->popup(mapToGlobal(QPoint(width(), 0)));
    return;
  }
  if (e->button() != Qt::LeftButton || !react_) return;
  pressing_ = true;
  stateAtPress_ = shown_;
  if (showPressed_) SetShown(!stateAtPress_);
}

void TImageButton::mouseMoveEvent(QMouseEvent* e) {
  if (!pressing_ || !showPressed_) return;
  const bool inside = rect().contains(e->position().toPoint());
  SetShown(inside ? !stateAtPress_ : stateAtPress_);
}

void TImageButton::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || !pressing_) return;
  pressing_ = false;
  const bool inside = rect().contains(e->position().toPoint());
  if (!inside) {
    // A release outside cancels the click and redraws the kept down_ state.
    SetShown(down_);
    return;
  }
  Click();
}

void TImageButton::enterEvent(QEnterEvent*) { emit OnMouseEnter(); }
void TImageButton::leaveEvent(QEvent*) { emit OnMouseExit(); }

void TImageButton::changeEvent(QEvent* e) {
  if (e->type() == QEvent::EnabledChange && !isEnabled()) {
    pressing_ = false;
    // Disabling ends a press in progress, so a later release does not click.
    SetShown(down_);
  }
  QWidget::changeEvent(e);
}

bool TImageButton::event(QEvent* e) {
  if (e->type() == QEvent::Shortcut && static_cast<QShortcutEvent*>(e)->shortcutId() == shortcutId_) {
    if (isEnabled()) Click();
    // The shortcut is consumed even while disabled, but it clicks only when enabled.
    return true;
  }
  return QWidget::event(e);
}
