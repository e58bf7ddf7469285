#pragma once
// Pictures the controls carry themselves, for use without a style: the slider knobs
// ("SKnob" vertical, "SKnobH" horizontal: normal, disabled, pressed) and the spinner's
// arrows ("UpDownArrows": up, down; the top-left colour is transparent).
#include <QImage>
#include <QString>

class TImageList;

QImage BuiltinBitmap(const QString& name);  // a null image for an unknown name

const TImageList& BuiltinSliderKnob(bool horizontal);
const TImageList& BuiltinUpDownArrows();
