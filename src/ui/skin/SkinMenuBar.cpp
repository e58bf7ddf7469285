/*
 * Shows the visible, non-separator actions of an ordinary QMenu as a row of items. Item widths
 * come either from caption widths or, with a style picture, from edges given by SetMenuSep. A left
 * press, or a drag with the left button held, opens an item's submenu below the bar or above it;
 * an item without a submenu is triggered at once. While a submenu is open, an event filter on it
 * notices the mouse over another item, records that item in pendingIndex_, and closes the menu.
 * SubmenuClosed then clears the highlight and opens the pending item on the next event-loop turn.
 */
#include "ui/skin/SkinMenuBar.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QTimer>

#include "base/Colour.h"
#include "ui/controls/ImageList.h"
#include "ui/controls/UiHelpers.h"

namespace {
// Walks nested submenus; only leaf actions that have a shortcut are added, and the submenu actions
// themselves are not.
void AddShortcutsOf(QWidget* owner, QMenu* menu) {
  for (QAction* a : menu->actions()) {
    if (a->menu())
      AddShortcutsOf(owner, a->menu());
    else if (!a->shortcut().isEmpty())
      owner->addAction(a);
  }
}
}  // namespace

TSkinMenuBar::TSkinMenuBar(QWidget* parent) : QWidget(parent) {
  resize(100, 20);
  // Caption widths in Layout are measured with this fixed 12-pixel font.
  QFont f("Arial");
  f.setPixelSize(12);
  setFont(f);
}

void TSkinMenuBar::SetMirrorMenu(QMenu* menu) {
  // The old mirror's actions are dropped first, so switching menus removes the old shortcuts.
  // Visibility is read only here; hiding an action later needs another call.
  for (QAction* a : actions()) removeAction(a);
  mirror_ = menu;
  items_.clear();
  if (menu) {
    for (QAction* a : menu->actions())
      if (!a->isSeparator() && a->isVisible()) items_.push_back({a, 0, 0, false});
    // The mirrored menu's shortcuts work wherever this bar's window is active.
    AddShortcutsOf(this, menu);
  }
  Layout();
}

void TSkinMenuBar::SetImList(const TImageList* list) {
  imList_ = list;
  Layout();
}

void TSkinMenuBar::SetMenuSep(const std::vector<int>& edges) {
  menuSep_ = edges;
  Layout();
}

void TSkinMenuBar::ImagesChanged() { Layout(); }

void TSkinMenuBar::SetPopupUpward(bool upward, int topOffset) {
  // Only stored; it takes effect at the next OpenItem.
  upward_ = upward;
  topOffset_ = topOffset;
}

QString TSkinMenuBar::CaptionOf(const Item& item) const {
  QString text = item.action->text();
  // Removes mnemonic marks but keeps a literal ampersand. "&File" gives "File", and "Save && Quit"
  // gives "Save & Quit", because only the second ampersand is not followed by another.
  text.remove(QRegularExpression("&(?!&)"));
  return text;
}

void TSkinMenuBar::Layout() {
  // With pictures, item i starts at menuSep_[i-1], or at the previous item's left edge when edges
  // run out, which gives it zero width. Example: three items, edges {40, 90}, width 150 give lefts
  // 0, 40, 90 and widths 40, 50, 60.
  if (imList_ && !imList_->Empty()) {
    resize(imList_->Width(), imList_->Height());
    for (size_t i = 0; i < items_.size(); ++i) {
      if (i == 0)
        items_[i].left = 0;
      else
        items_[i].left = i - 1 < menuSep_.size() ? menuSep_[i - 1] : items_[i - 1].left;
    }
    for (size_t i = 0; i < items_.size(); ++i) {
      const int next = i + 1 < items_.size() ? items_[i + 1].left : width();
      // Edges that are out of order would give a negative width; it is held at zero.
      items_[i].width = std::max(next - items_[i].left, 0);
    }
  } else {
    int x = 0;
    for (Item& item : items_) {
      item.left = x;
      // The extra 10 pixels leave room for the 5-pixel text inset in paintEvent.
      item.width = fontMetrics().horizontalAdvance(CaptionOf(item)) + 10;
      x += item.width;
    }
    // An empty bar keeps its old size.
    if (!items_.empty()) resize(x, height());
  }
  update();
}

// This relies on left edges rising from item to item. A point right of the bar still gives the
// last item, and with equal edges the later item wins.
int TSkinMenuBar::ItemAt(int x) const {
  int found = -1;
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].left <= x) found = static_cast<int>(i);
  return found;
}

void TSkinMenuBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Picture 0 is the normal bar and picture 1 the highlighted one. Each item draws the whole
  // picture at the origin, clipped to its own rectangle, so it shows its own slice.
  const bool pictures = imList_ && imList_->Count() >= 2;
  const uint32_t bar = FromQColor(palette().window().color());
  for (const Item& item : items_) {
    const QRect r(item.left, 0, item.width, height());
    if (pictures) {
      p.save();
      p.setClipRect(r);
      imList_->Draw(p, 0, 0, item.highlighted ? 1 : 0);
      p.restore();
      continue;
    }
    p.fillRect(r, ToQColor(item.highlighted ? ColourBrightness(bar, 96) : bar));
    DrawBevel(p, r, ToQColor(ColourBrightness(bar, 96)), ToQColor(ColourBrightness(bar, 48)));
    p.setPen(palette().windowText().color());
    p.drawText(r.adjusted(5, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, CaptionOf(item));
  }
}

void TSkinMenuBar::OpenItem(int index) {
  // Out-of-range indexes, including ItemAt's -1, do nothing.
  if (index < 0 || index >= static_cast<int>(items_.size())) return;
  Item& item = items_[static_cast<size_t>(index)];
  QMenu* sub = item.action->menu();
  if (!sub) {
    item.action->trigger();
    return;
  }
  openIndex_ = index;
  item.highlighted = true;
  update();
  openMenu_ = sub;
  // The filter and the hovered connection are undone in SubmenuClosed; the single-shot aboutToHide
  // connection removes itself.
  sub->installEventFilter(this);
  connect(sub, &QMenu::hovered, this, [this](QAction* a) { emit OnHint(a->statusTip()); });
  connect(sub, &QMenu::aboutToHide, this, &TSkinMenuBar::SubmenuClosed, Qt::SingleShotConnection);
  if (upward_) {
    // The menu's bottom sits topOffset_ - 4 above the bar's top. Example: topOffset_ 4 and a
    // sizeHint height of 200 put the popup at y = -200, so its bottom touches the bar.
    const int bottom = topOffset_ - 4;
    sub->popup(mapToGlobal(QPoint(item.left, bottom - sub->sizeHint().height())));
  } else {
    sub->popup(mapToGlobal(QPoint(item.left, height())));
  }
}

void TSkinMenuBar::SubmenuClosed() {
  if (openMenu_) {
    openMenu_->removeEventFilter(this);
    // Without this, reopening the same submenu would connect hovered again and emit each hint
    // twice.
    disconnect(openMenu_, &QMenu::hovered, this, nullptr);
  }
  openMenu_ = nullptr;
  // Range-checked because SetMirrorMenu may have rebuilt items_ while the menu was open.
  if (openIndex_ >= 0 && openIndex_ < static_cast<int>(items_.size()))
    items_[static_cast<size_t>(openIndex_)].highlighted = false;
  openIndex_ = -1;
  update();
  if (pendingIndex_ >= 0) {
    const int next = pendingIndex_;
    pendingIndex_ = -1;
    // Open the neighbour once the closing menu has let go of the mouse.
    QTimer::singleShot(0, this, [this, next] { OpenItem(next); });
  }
}

// While a popup is open, Qt sends mouse events to it, so the bar sees motion over itself only
// here. Only points over the bar and outside the menu count. Moving onto another item switches
// menus. A press switches, or only closes when it lands on the open item or on no item. Both cases
// are swallowed.
bool TSkinMenuBar::eventFilter(QObject* watched, QEvent* event) {
  QMenu* menu = openMenu_.data();
  if (menu && watched == menu && (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonPress)) {
    const auto* me = static_cast<QMouseEvent*>(event);
    const QPoint global = me->globalPosition().toPoint();
    const QPoint local = mapFromGlobal(global);
    if (rect().contains(local) && !menu->geometry().contains(global)) {
      const int index = ItemAt(local.x());
      if (event->type() == QEvent::MouseMove && index != openIndex_ && index >= 0) {
        pendingIndex_ = index;
        menu->close();
        return true;
      }
      if (event->type() == QEvent::MouseButtonPress) {
        // A press on the open item only closes it.
        pendingIndex_ = index != openIndex_ ? index : -1;
        menu->close();
        return true;
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TSkinMenuBar::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  OpenItem(ItemAt(e->position().toPoint().x()));
}

void TSkinMenuBar::mouseMoveEvent(QMouseEvent* e) {
  // Once a menu is open, switching is handled by the event filter rather than here.
  if (!(e->buttons() & Qt::LeftButton) || openMenu_) return;
  OpenItem(ItemAt(e->position().toPoint().x()));
}
