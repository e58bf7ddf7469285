#pragma once
// The humanize dialog: which lanes to change and by how much. Its picture button closes it
// with OK; closing it any other way cancels. The settings it shows are the caller's, so
// they survive between uses.
#include <QDialog>

#include "model/Humanize.h"

class QCheckBox;
class QGroupBox;
class QSlider;
class TImageButton;

class THumanizeDialog : public QDialog {
  Q_OBJECT
 public:
  THumanizeDialog(THumanizeSettings& settings, QWidget* parent);

  QCheckBox* PanBox() const { return pan_; }
  QCheckBox* VolumeBox() const { return volume_; }
  QCheckBox* PitchBox() const { return pitch_; }
  QCheckBox* MixBox() const { return mix_; }
  QSlider* AmountSlider() const { return amount_; }
  QGroupBox* AmountGroup() const { return amountGroup_; }
  TImageButton* OkButton() const { return ok_; }

  // Shows the dialog modally; true after OK. The settings take the dialog's state either way.
  static bool Ask(QWidget* parent, THumanizeSettings& settings);

  void done(int result) override;

 private:
  THumanizeSettings& settings_;
  QCheckBox* pan_;
  QCheckBox* volume_;
  QCheckBox* pitch_;
  QCheckBox* mix_;
  QGroupBox* amountGroup_;
  QSlider* amount_;
  TImageButton* ok_;
};
