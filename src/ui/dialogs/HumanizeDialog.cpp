/*
 * Shows a modal dialog with four check boxes and a 0..100 slider, filled from a caller's
 * THumanizeSettings held by reference. The picture OK button accepts the dialog. done writes every
 * control back into the settings whatever the result, and Ask reports whether it was accepted.
 * OkPictures draws the button's two glyphs into one strip.
 */
#include "ui/dialogs/HumanizeDialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QSlider>
#include <QVBoxLayout>

#include "ui/controls/ImageButton.h"

namespace {

constexpr int kOkPicture = 32;

// The OK button's pictures, normal and pressed: a check mark on a round face. The
// bottom-left pixel is the transparent colour.
QImage OkPictures() {
  // Both pictures share one strip twice as wide as it is high, on the same colour as the
  // bottom-left pixel.
  QImage image(2 * kOkPicture, kOkPicture, QImage::Format_RGB32);
  image.fill(QColor(255, 0, 255));
  QPainter p(&image);
  for (int i = 0; i < 2; ++i) {
    const int shift = i;  // the pressed picture sits one pixel lower and right
    // The face's edge is not smoothed: blended edge pixels would not be transparent.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.setBrush(i == 0 ? QColor(200, 210, 200) : QColor(170, 185, 170));
    // The face is 26 pixels across, 2 pixels in from its picture's corner, and 3 pixels in for the
    // pressed picture.
    p.drawEllipse(QRect(i * kOkPicture + 2 + shift, 2 + shift, kOkPicture - 6, kOkPicture - 6));
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor(20, 110, 40), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF o(i * kOkPicture + shift, shift);
    p.drawPolyline(QVector<QPointF>{o + QPointF(9, 15), o + QPointF(13, 20), o + QPointF(21, 9)});
  }
  p.end();
  // Set again after painting, so the bottom-left pixel holds the fill colour whatever was drawn.
  image.setPixel(0, kOkPicture - 1, qRgb(255, 0, 255));
  return image;
}

}  // namespace

THumanizeDialog::THumanizeDialog(THumanizeSettings& settings, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), settings_(settings) {
  setObjectName("HumanizeForm");
  setWindowTitle("Humanize");
  setModal(true);

  auto* affect = new QGroupBox("Affect...", this);
  affect->setObjectName("AffectGroup");
  pan_ = new QCheckBox("pan", affect);
  volume_ = new QCheckBox("volume", affect);
  pitch_ = new QCheckBox("pitch", affect);
  mix_ = new QCheckBox("mix", affect);
  auto* boxes = new QHBoxLayout(affect);
  for (QCheckBox* box : {pan_, volume_, pitch_, mix_}) boxes->addWidget(box);
  pan_->setChecked(settings.pan);
  volume_->setChecked(settings.volume);
  pitch_->setChecked(settings.pitch);
  mix_->setChecked(settings.mix);

  amountGroup_ = new QGroupBox("Humanize how much?", this);
  amountGroup_->setObjectName("AmountGroup");
  amount_ = new QSlider(Qt::Horizontal, amountGroup_);
  amount_->setObjectName("AmountSlider");
  amount_->setRange(0, 100);
  amount_->setSingleStep(kHumanizeSliderLine);
  amount_->setPageStep(kHumanizeSliderPage);
  amount_->setValue(settings.percent);
  amount_->setMinimumWidth(200);
  (new QHBoxLayout(amountGroup_))->addWidget(amount_);
  // Each slider change retitles the group from HumanizeGroupCaption.
  connect(amount_, &QSlider::valueChanged, this, [this](int value) {
    amountGroup_->setTitle(QString::fromStdString(HumanizeGroupCaption(value)));
  });

  ok_ = new TImageButton(this);
  ok_->setObjectName("OkButton");
  ok_->SetNumGlyphs(2);
  ok_->SetGlyph(OkPictures());
  ok_->setFixedSize(ok_->size());  // the layout keeps the picture's size
  connect(ok_, &TImageButton::OnClick, this, &QDialog::accept);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(affect);
  layout->addWidget(amountGroup_);
  layout->addWidget(ok_, 0, Qt::AlignHCenter);
  // The dialog is fixed to its first size hint, so it cannot be resized.
  setFixedSize(sizeHint());
}

void THumanizeDialog::done(int result) {
  // Runs on accept and reject alike, including the close box, so the settings keep the dialog's
  // state even after a cancel.
  settings_.pan = pan_->isChecked();
  settings_.volume = volume_->isChecked();
  settings_.pitch = pitch_->isChecked();
  settings_.mix = mix_->isChecked();
  settings_.percent = amount_->value();
  QDialog::done(result);
}

bool THumanizeDialog::Ask(QWidget* parent, THumanizeSettings& settings) {
  THumanizeDialog dialog(settings, parent);
  // Only the OK button's OnClick leads to accept; closing the dialog any other way gives false.
  return dialog.exec() == QDialog::Accepted;
}
