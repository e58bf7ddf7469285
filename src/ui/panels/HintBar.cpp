/*
 * A bottom bar with one bold label that shows the part of each hint chosen by LongHint. Its font,
 * colour and place are set here, and the bar and label are handed to the style to skin.
 */
#include "ui/panels/HintBar.h"

#include <QLabel>

#include "ui/controls/UiHelpers.h"
#include "ui/skin/Style.h"

namespace {
constexpr uint32_t kHintColour = 11575440;
}

THintBar::THintBar(QWidget* parent) : TWallpaperPanel(parent), infoLabel_(new QLabel(this)) {
  setObjectName("BottomPic");
  resize(kWidth, kHeight);
  infoLabel_->setObjectName("InfoLabel");
  infoLabel_->setGeometry(33, 3, 178, 14);
  // Presses on the label belong to the bar (dragging, docking), not to the label.
  infoLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
  QFont font("Arial");
  font.setBold(true);
  font.setPixelSize(11);
  infoLabel_->setFont(font);
  QPalette pal = infoLabel_->palette();
  pal.setColor(QPalette::WindowText, ToQColor(kHintColour));
  infoLabel_->setPalette(pal);
}

// Text returns what the label shows after LongHint, not the text that was passed in.
void THintBar::ShowHint(const QString& text) { infoLabel_->setText(LongHint(text)); }

QString THintBar::Text() const { return infoLabel_->text(); }

void THintBar::AddStyleTargets(TStyleTargets& t) {
  t.bottomPic = this;
  t.hintLabel = infoLabel_;
  t.namedControls.push_back(infoLabel_);
}
