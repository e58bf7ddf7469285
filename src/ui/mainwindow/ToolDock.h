#pragma once
// Docks and tool windows: a tool window carries one panel (the menu bar, the remote control,
// the hint bar) and sits in a row of a dock or floats as a small window of its own. A press
// handed to a tool window drags an outline of it; dropped over a dock it docks there,
// elsewhere it floats. Holding Ctrl keeps it from docking; Esc or another button cancels.
#include <QPointer>
#include <QWidget>
#include <vector>

class QRubberBand;
class TToolWindow;

class TToolDock : public QWidget {
  Q_OBJECT
 public:
  enum TSide { Top, Bottom };
  TToolDock(TSide side, QWidget* parent);

  TSide Side() const { return side_; }
  const std::vector<TToolWindow*>& Rows() const { return rows_; }
  int RowOf(const TToolWindow* w) const;
  // Sum of the heights of the visible tool windows, one per row.
  int DockHeight() const;
  // The row a tool window dropped at this global y would take.
  int RowAt(int globalY) const;
  // Lays the rows out and resizes the dock to its rows' height.
  void Relayout();

 signals:
  void LayoutChanged();

 private:
  friend class TToolWindow;
  void Insert(TToolWindow* w, int row);
  void Remove(TToolWindow* w);

  TSide side_;
  std::vector<TToolWindow*> rows_;
};

class TToolWindow : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kBorder = 1;
  static constexpr int kFloatCaption = 11;
  static constexpr int kDockMargin = 2;  // left edge of a docked tool window in its dock
  static constexpr int kDockCatch = 12;  // pixels around a dock that still dock

  // The panel becomes this window's child; the owner window keeps floating tool windows
  // above itself.
  TToolWindow(const QString& caption, QWidget* panel, QWidget* owner);

  QWidget* Panel() const { return panel_; }
  QString Caption() const { return caption_; }
  int ClientHeight() const { return panel_->height(); }
  TToolDock* Dock() const { return dock_; }
  bool Docked() const { return dock_ != nullptr; }
  void SetDocks(std::vector<TToolDock*> docks) { docks_ = std::move(docks); }

  // Changes of dock; each emits DockChanged.
  void DockTo(TToolDock* dock, int row);
  void FloatAt(const QPoint& globalTopLeft);
  // A double-click: a docked window floats, a floating one docks at row 0 of the first dock.
  void ToggleDocked();
  // Hands a mouse press to the tool window: the drag runs until a button is released.
  void BeginDrag(const QPoint& globalPress);
  bool Dragging() const { return dragging_; }
  // Where the outline is during a drag, and whether it shows the docked shape.
  QRect OutlineRect() const { return outline_; }
  TToolDock* OutlineDock() const { return target_; }
  // The panel's new size, after a style load.
  void PanelResized();

 signals:
  void DockChanged(bool wasDocked, bool isDocked);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void mouseDoubleClickEvent(QMouseEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  void keyReleaseEvent(QKeyEvent*) override;

 private:
  QSize FloatingSize() const;
  QSize DockedSize() const { return panel_->size(); }
  void PlacePanel();
  void TrackTo(const QPoint& global, bool noDocking);
  void EndDrag(bool drop);

  QString caption_;
  QWidget* panel_;
  QPointer<QWidget> owner_;
  TToolDock* dock_ = nullptr;
  std::vector<TToolDock*> docks_;
  bool dragging_ = false;
  QPointF grabFraction_;  // where the pointer holds the outline, as fractions of its size
  QPoint lastPointer_;
  QRect outline_;
  TToolDock* target_ = nullptr;
  int targetRow_ = 0;
  QRubberBand* band_ = nullptr;
};
