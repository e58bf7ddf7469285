/*
 * LinkChannelSettings connects the settings window with the channel row stack. A name click shows
 * or hides the window for that channel, and its repaint shows that this channel alone is selected.
 * Window channel picks and hides move the down name button, and row volume and mute changes reach
 * the window. A filter on the main window turns Page Up/Down into channel switches; the filter is
 * the window's child and goes with it.
 */
#include "ui/channelsettings/ChannelSettingsLink.h"

#include <QKeyEvent>

#include "ui/channelsettings/ChannelSettingsWindow.h"
#include "ui/controls/ImageButton.h"
#include "ui/panels/ChannelRow.h"
#include "ui/panels/ChannelRowStack.h"

namespace {
// Page Up and Page Down that reach the main window go to the settings window.
class TPageKeyForwarder : public QObject {
 public:
  TPageKeyForwarder(TChannelSettingsWindow& window, QObject* parent) : QObject(parent), window_(window) {}
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(e)->key();
      if (key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
        // Page Up goes to the previous channel and Page Down to the next. Returning true consumes
        // the key, so the main window never acts on it.
        window_.SwitchChannel(key == Qt::Key_PageUp ? -1 : +1);
        return true;
      }
    }
    return QObject::eventFilter(watched, e);
  }

 private:
  TChannelSettingsWindow& window_;
};

// One name button down at most: the one of the channel the window shows.
void ShowNameButtonDown(TChannelRowStack& rows, int channel) {
  // Every row's button is set, so passing -1 raises them all. Rows that Row returns null for are
  // skipped.
  for (int c = 0; c < rows.RowCount(); ++c)
    if (TChannelRow* row = rows.Row(c)) row->NameButton()->SetDown(c == channel);
}
}  // namespace

void LinkChannelSettings(TChannelSettingsWindow& window, TChannelRowStack& rows) {
  QObject::connect(&rows, &TChannelRowStack::NameClicked, &window, [&window, &rows](int channel, bool down) {
    if (down) ShowNameButtonDown(rows, channel);
    window.ShowForChannel(channel, down);
    rows.RefreshAll();  // the click selected this channel alone
  });
  QObject::connect(&window, &TChannelSettingsWindow::ChannelPicked, &rows, [&rows](int channel) {
    ShowNameButtonDown(rows, channel);
    rows.RefreshAll();
  });
  QObject::connect(&window, &TChannelSettingsWindow::NameButtonReleased, &rows,
                   [&rows](int) { ShowNameButtonDown(rows, -1); });
  QObject::connect(&window, &TChannelSettingsWindow::RowNeedsRefresh, &rows, [&rows](int) { rows.RefreshAll(); });
  QObject::connect(&rows, &TChannelRowStack::MuteChanged, &window, &TChannelSettingsWindow::RowVolumeOrMuteChanged);
  QObject::connect(&rows, &TChannelRowStack::VolumeChanged, &window, &TChannelSettingsWindow::RowVolumeOrMuteChanged);
  QObject::connect(&rows, &TChannelRowStack::HideChannelSettingsRequested, &window, &QWidget::hide);
  QWidget* mainWindow = rows.window();
  // The filter is owned by the settings window, not by the main window it watches.
  mainWindow->installEventFilter(new TPageKeyForwarder(window, &window));
}
