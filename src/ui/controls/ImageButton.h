#pragma once
// TImageButton: a picture button that latches (StayDown) or springs back, with an
// optional caption laid out around its picture.
#include <QWidget>
#include <memory>

class QMenu;
class TImageList;

class TImageButton : public QWidget {
  Q_OBJECT
 public:
  explicit TImageButton(QWidget* parent = nullptr);
  ~TImageButton() override;

  const TImageList* ImList() const { return imList_; }
  void SetImList(const TImageList* list);
  // A bitmap of NumGlyphs pictures side by side; its bottom-left colour is transparent.
  void SetGlyph(const QImage& glyph);
  int ILIndex() const { return ilIndex_; }
  void SetILIndex(int index);
  int NumGlyphs() const { return numGlyphs_; }
  void SetNumGlyphs(int n);
  bool Down() const { return down_; }
  void SetDown(bool down);  // latched and shown together; fires nothing
  bool ShownDown() const { return shown_; }
  bool StayDown() const { return stayDown_; }
  void SetStayDown(bool on) { stayDown_ = on; }
  bool ShowPressed() const { return showPressed_; }
  void SetShowPressed(bool on) { showPressed_ = on; }
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool on);
  QString Caption() const { return caption_; }
  void SetCaption(const QString& caption);
  int TextAlign() const { return textAlign_; }
  void SetTextAlign(int align);
  int Spacing() const { return spacing_; }
  void SetSpacing(int s);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool on);
  QMenu* PopupMenu() const { return popupMenu_; }
  void SetPopupMenu(QMenu* menu) { popupMenu_ = menu; }
  void ImagesChanged();

  // A mouse-down handler may call this to keep the current press from acting.
  void CancelPress() { react_ = false; }
  // What a complete click does: toggles a latching button, then fires OnClick.
  void Click();

  // Where the picture and the caption go for the current layout (for painting and tests).
  QRect ImageRect() const;
  QRect CaptionRect() const;

 signals:
  void OnMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
  void OnClick();
  void OnMouseEnter();
  void OnMouseExit();

 protected:
  bool event(QEvent*) override;
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;
  void changeEvent(QEvent*) override;

 private:
  const TImageList* Pictures() const;
  QSize CaptionSize() const;
  int TextFlags() const;
  void SetShown(bool shown);
  void FitToImages();
  void UpdateShortcut();

  const TImageList* imList_ = nullptr;
  std::unique_ptr<TImageList> glyphList_;
  QImage glyph_;
  int ilIndex_ = 0;
  int numGlyphs_ = 2;
  bool down_ = false;
  bool shown_ = false;
  bool stayDown_ = true;
  bool showPressed_ = true;
  bool transparent_ = true;
  QString caption_;
  int textAlign_ = 8;
  int spacing_ = 2;
  bool wordWrap_ = false;
  QMenu* popupMenu_ = nullptr;
  bool pressing_ = false;
  bool stateAtPress_ = false;
  bool react_ = true;
  int shortcutId_ = 0;
};
