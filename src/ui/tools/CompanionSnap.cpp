// The companion's window found by its title and moved with Xlib; kept apart because
// Xlib's macros clash with Qt's names.
#include <QGuiApplication>
#include <QWidget>

#include "ui/tools/CompanionLink.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>

namespace {

bool TitleIs(Display* display, Window window, const char* wanted) {
  bool match = false;
  XTextProperty text;
  if (XGetWMName(display, window, &text) && text.value) {
    match = std::strlen(reinterpret_cast<const char*>(text.value)) == text.nitems &&
            std::strcmp(reinterpret_cast<const char*>(text.value), wanted) == 0;
    XFree(text.value);
  }
  return match;
}

// Top-level windows sit under the root, or one level further down below a window
// manager's frame.
Window FindByTitle(Display* display, Window parent, const char* title, int depth) {
  Window root = 0, parentOut = 0, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, parent, &root, &parentOut, &children, &count)) return 0;
  Window found = 0;
  for (unsigned int i = 0; i < count && !found; ++i)
    if (TitleIs(display, children[i], title)) found = children[i];
  for (unsigned int i = 0; i < count && !found && depth > 0; ++i) found = FindByTitle(display, children[i], title, depth - 1);
  if (children) XFree(children);
  return found;
}

}  // namespace

void TCompanionLink::SnapWindow(const QWidget& mainWindow) {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  Display* display = x11 ? x11->display() : nullptr;
  if (!display) return;
  const Window companion = FindByTitle(display, DefaultRootWindow(display), "Sondero", 1);
  if (!companion) return;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, companion, &attributes)) return;
  const QRect frame = mainWindow.frameGeometry();
  XMoveWindow(display, companion, frame.left() - attributes.width, frame.top());
  XFlush(display);
}
