/*
 * Declares two caption-button widgets. Each button's look comes from an image list that it
 * borrows, plus a style and its pressed and down flags. The command button overrides Click and the
 * mouse handlers to act on the window that holds it.
 */
#pragma once
// Caption buttons of the skinned frame: TCaptionButton draws itself from an image list;
// TWindowCommandButton adds a window command (minimise, maximise, close, context help, system menu).
#include <QPointer>
#include <QWidget>

#include <QMenu>
class TImageList;

class TCaptionButton : public QWidget {
  Q_OBJECT
 public:
  // StylePlain never toggles. The other two styles flip Down on each click and differ in how many
  // pictures they use per state.
  enum TStyle { StylePlain = 0, StyleToggle = 1, StyleToggleOwnPictures = 2 };
  explicit TCaptionButton(QWidget* parent = nullptr);

  const TImageList* ImList() const { return imList_; }
  void SetImList(const TImageList* list);
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int index);
  bool Down() const { return down_; }
  void SetDown(bool down);
  bool Pressed() const { return pressed_; }
  int Style() const { return style_; }
  void SetStyle(int style);
  QMenu* PopupMenu() const { return popupMenu_; }
  void SetPopupMenu(QMenu* menu) { popupMenu_ = menu; }
  void ImagesChanged();

  int PictureIndex() const;

 signals:
  void OnClick();

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  virtual void Click();

  // Set only by a left press in the base handler and cleared by a left release. It is protected so
  // that derived buttons can read it.
  bool holding_ = false;

 private:
  void SetPressed(bool pressed);
  // Borrowed, never deleted here; the list must outlive the button or be replaced first.
  const TImageList* imList_ = nullptr;
  int imageIndex_ = 0;
  bool down_ = false;
  bool pressed_ = false;
  int style_ = StylePlain;
  // Not owned; when set, the system-menu button pops this up instead of its own menu.
  QMenu* popupMenu_ = nullptr;
};

class TWindowCommandButton : public TCaptionButton {
  Q_OBJECT
 public:
  enum TSysCommand { SysMenu, SysMinimize, SysMaximize, SysContextHelp, SysClose };
  explicit TWindowCommandButton(QWidget* parent = nullptr);
  TSysCommand SysCommand() const { return command_; }
  void SetSysCommand(TSysCommand command) { command_ = command; }

 protected:
  void Click() override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseDoubleClickEvent(QMouseEvent*) override;

 private:
  void OpenSystemMenu();
  TSysCommand command_ = SysMenu;
  // Guarded pointer, so a destroyed menu is noticed and rebuilt.
  QPointer<QMenu> ownMenu_;
};
