#pragma once
// The playlist window: bars as rows, patterns as columns, edited with the mouse; "Ins bar"
// and "Del bar" below the grid (and the Insert and Delete keys in it). It stays on top,
// snaps its size to whole cells and keeps its bounds in the settings under
// "TX SETTINGS/PlayListForm".
#include <QAbstractScrollArea>
#include <memory>

#include "frontend/PlaylistGrid.h"
#include "ui/panels/SideWindows.h"

class QPushButton;

// The grid itself: fixed header row and column, the cells scrolled by the scroll bars.
class TPlaylistGrid : public QAbstractScrollArea {
  Q_OBJECT
 public:
  TPlaylistGrid(TEngine& engine, QWidget* parent);

  TPlaylistMouse& Mouse() { return mouse_; }
  // "&Use both mouse buttons", read at every press.
  std::function<bool()> useBothButtons;
  TGridScroll Scroll() const;
  // Scrolls so that the cell is in view.
  void ShowCell(const TGridCell& cell);
  // Where a cell is drawn in the viewport's coordinates (empty when scrolled away).
  QRect CellRect(const TGridCell& cell) const;
  // The extra width and height besides the cells: frame and scroll bars.
  QSize Chrome() const;

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void scrollContentsBy(int dx, int dy) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void keyPressEvent(QKeyEvent*) override;

 private:
  void UpdateScrollRanges();
  void PaintCell(class QPainter& p, const TGridCell& cell, const TPlaylistShade& shade);

  TEngine& engine_;
  TPlaylistMouse mouse_;
};

class TPlaylistWindow : public TSideWindow {
  Q_OBJECT
 public:
  static constexpr const char* kSettingsSection = "TX SETTINGS";

  explicit TPlaylistWindow(const TSideWindowHost& host);
  ~TPlaylistWindow() override;

  TPlaylistGrid& Grid() { return *grid_; }
  QPushButton* InsBarButton() const { return insBar_; }
  QPushButton* DelBarButton() const { return delBar_; }

  void SaveSettings() override;

  static std::unique_ptr<TSideWindow> Make(const TSideWindowHost& host);

 protected:
  void showEvent(QShowEvent*) override;
  void closeEvent(QCloseEvent*) override;

 private:
  void UpdateSizeHints();
  void BindEngine();

  TSideWindowHost host_;
  TEngine& engine_;
  TPlaylistGrid* grid_;
  QPushButton* insBar_;
  QPushButton* delBar_;
};
