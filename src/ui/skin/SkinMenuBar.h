#pragma once
// TSkinMenuBar: a menu bar drawn by the program (or from a style picture) that shows the
// entries of an ordinary menu and opens their submenus.
#include <QPointer>
#include <QWidget>
#include <vector>

class QAction;
#include <QMenu>
class TImageList;

class TSkinMenuBar : public QWidget {
  Q_OBJECT
 public:
  struct Item {
    QAction* action = nullptr;
    int left = 0;
    int width = 0;
    bool highlighted = false;
  };

  explicit TSkinMenuBar(QWidget* parent = nullptr);

  // Each action of the menu becomes an item; their submenus open from the bar.
  void SetMirrorMenu(QMenu* menu);
  QMenu* MirrorMenu() const { return mirror_; }
  const TImageList* ImList() const { return imList_; }
  void SetImList(const TImageList* list);
  // Left edges of items 2, 3, ... (used with pictures only).
  void SetMenuSep(const std::vector<int>& edges);
  void ImagesChanged();
  // Menus open upward, bottom-aligned topOffset - 4 pixels above the bar's top, when the
  // bar sits at the bottom of the window.
  void SetPopupUpward(bool upward, int topOffset = 4);

  const std::vector<Item>& Items() const { return items_; }
  int ItemAt(int x) const;  // the last item whose left edge is at or left of x; -1 for none
  int OpenIndex() const { return openIndex_; }
  QMenu* OpenMenu() const { return openMenu_; }
  void OpenItem(int index);

 signals:
  void OnHint(const QString& hint);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Layout();
  void SubmenuClosed();
  QString CaptionOf(const Item& item) const;

  QPointer<QMenu> mirror_;
  const TImageList* imList_ = nullptr;
  std::vector<int> menuSep_;
  std::vector<Item> items_;
  int openIndex_ = -1;
  int pendingIndex_ = -1;
  QPointer<QMenu> openMenu_;
  bool upward_ = false;
  int topOffset_ = 4;
};
