#pragma once
// Small bridges between the program's 0x00BBGGRR colours and hint texts and Qt.
#include <QColor>
#include <QString>
#include <cstdint>

class QWidget;
class QPainter;
class QRect;

inline QColor ToQColor(uint32_t colour) {
  return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                static_cast<int>((colour >> 16) & 0xFF));
}
inline uint32_t FromQColor(const QColor& c) {
  return static_cast<uint32_t>(c.red()) | (static_cast<uint32_t>(c.green()) << 8) |
         (static_cast<uint32_t>(c.blue()) << 16);
}

// Hints are written "short|long": the short part is the tool tip, the long part goes to the
// hint bar (as the widget's status tip, which Qt hands up to the window).
void SetHint(QWidget* widget, const QString& hint);
QString LongHint(const QString& hint);

// A one-pixel raised or sunken frame of the classic kind.
void DrawBevel(QPainter& painter, const QRect& rect, const QColor& topLeft, const QColor& bottomRight);
