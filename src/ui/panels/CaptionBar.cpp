/*
 * Builds the caption bar's children at fixed positions and sizes, and registers them with the
 * style. The mark is painted in code; the label and the two window command buttons are styled by
 * the style's targets.
 */
#include "ui/panels/CaptionBar.h"

#include <QLabel>
#include <QPainter>

#include "ui/controls/UiHelpers.h"
#include "ui/skin/CaptionButtons.h"
#include "ui/skin/Style.h"

namespace {
constexpr uint32_t kCaptionColour = 11579536;
}

// Styles find the mark by this object name.
TCaptionIcon::TCaptionIcon(QWidget* parent) : QWidget(parent) { setObjectName("CloseIconZone"); }

void TCaptionIcon::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(150, 84, 30));
  p.drawRect(QRectF(3, 7, 12, 7));
  p.setBrush(QColor(230, 150, 60));
  p.drawEllipse(QRectF(3, 11, 12, 5));
  p.setBrush(QColor(240, 228, 200));
  p.drawEllipse(QRectF(3, 4, 12, 5));
  p.setPen(QPen(QColor(60, 40, 20), 1.2));
  p.drawLine(QPointF(5, 2), QPointF(10, 6));
  p.drawLine(QPointF(14, 1), QPointF(9, 6));
}

TCaptionBar::TCaptionBar(const QString& caption, QWidget* parent)
    : TWallpaperPanel(parent),
      icon_(new TCaptionIcon(this)),
      label_(new QLabel(caption, this)),
      min_(new TWindowCommandButton(this)),
      close_(new TWindowCommandButton(this)) {
  setObjectName("CaptionPic");
  // Without a parent the bar is 395 px wide, which matches the fixed positions below: the close
  // button ends at 388.
  resize(parent ? parent->width() : 395, kHeight);
  icon_->setGeometry(3, 2, 18, 18);
  label_->setObjectName("CaptionLabel");
  label_->setGeometry(104, 4, 183, 14);
  label_->setAlignment(Qt::AlignCenter);
  QFont font("Arial");
  font.setBold(true);
  font.setPixelSize(12);
  label_->setFont(font);
  QPalette pal = label_->palette();
  pal.setColor(QPalette::WindowText, ToQColor(kCaptionColour));
  label_->setPalette(pal);
  min_->setObjectName("MinBtn");
  min_->SetSysCommand(TWindowCommandButton::SysMinimize);
  min_->setGeometry(359, 5, 14, 12);
  SetHint(min_, "|Minimize");
  close_->setObjectName("CloseBtn");
  close_->SetSysCommand(TWindowCommandButton::SysClose);
  // The close button uses picture 2 of its image list; the minimise button keeps its default.
  close_->SetImageIndex(2);
  close_->setGeometry(374, 5, 14, 12);
  SetHint(close_, "|Close");
}

void TCaptionBar::AddStyleTargets(TStyleTargets& t) {
  t.captionPic = this;
  t.captionLabel = label_;
  t.captionButtons.push_back(min_);
  t.captionButtons.push_back(close_);
  // The label, the mark and both buttons are also named controls, so a style can move them.
  for (QWidget* w : std::initializer_list<QWidget*>{label_, icon_, min_, close_}) t.namedControls.push_back(w);
}
