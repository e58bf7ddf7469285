// The parts of the X driver that speak Xlib. Qt comes first: Xlib defines macros
// (Status, None, Bool) that Qt and GoogleTest headers must not see.
#include <QImage>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace xdriver {

// Each call opens and closes its own display connection, and the result only says whether
// XSendEvent accepted the ClientMessage, not whether the window then went away.
bool SendDeleteWindow(unsigned long window) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  // The WM_PROTOCOLS message carries the WM_DELETE_WINDOW atom in its first 32-bit slot, the same
  // request a window manager's close button sends.
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
  // XSync waits until the server has handled the send, so the event is out before XCloseDisplay
  // drops the connection.
  XSync(display, False);
  XCloseDisplay(display);
  return sent != 0;
}

namespace {

// Scales one colour field of a pixel to 0..255. For example, a mask of 0xF800 gives a shift of 11,
// so a field value of 16 becomes 16*255/31 = 131. A zero mask returns 0 before the shift loop,
// which would otherwise never stop.
int Channel(unsigned long pixel, unsigned long mask) {
  if (!mask) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  return static_cast<int>(((pixel & mask) >> shift) * 255 / (mask >> shift));
}

}  // namespace

// Returns a null QImage when the display cannot be opened, the attributes cannot be read, the
// window is not viewable or XGetImage fails.
QImage GrabWindow(unsigned long window) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return {};
  QImage image;
  XWindowAttributes attributes{};
  // Only a viewable window is read, since XGetImage needs the window's contents on screen.
  if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable) {
    XImage* x = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                          static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (x) {
      image = QImage(attributes.width, attributes.height, QImage::Format_RGB32);
      for (int row = 0; row < attributes.height; ++row)
        for (int column = 0; column < attributes.width; ++column) {
          const unsigned long p = XGetPixel(x, column, row);
          // Each pixel is split with the image's own masks, so the result does not depend on the
          // server's bit layout.
          image.setPixel(column, row, qRgb(Channel(p, x->red_mask), Channel(p, x->green_mask), Channel(p, x->blue_mask)));
        }
      XDestroyImage(x);
    }
  }
  XCloseDisplay(display);
  return image;
}

// Asks the CLIPBOARD owner to convert to the target into a property on a private window, then
// polls for its SelectionNotify.
std::optional<std::vector<uint8_t>> ReadClipboard(const std::string& type) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return std::nullopt;
  // This 1x1 window is never mapped: it only serves as the requestor the owner writes the property
  // to.
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
  const Atom target = XInternAtom(display, type.c_str(), False);
  const Atom property = XInternAtom(display, "TAMBORIX_TEST_CLIPBOARD", False);
  const Atom incremental = XInternAtom(display, "INCR", False);
  XConvertSelection(display, clipboard, target, property, window, CurrentTime);
  XFlush(display);
  std::optional<std::vector<uint8_t>> result;
  bool answered = false;
  // 300 rounds of 10 ms allow the owner about three seconds to answer.
  for (int wait = 0; wait < 300 && !answered; ++wait) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type != SelectionNotify) continue;
      answered = true;
      // A property of None is the owner's refusal, so the result stays empty.
      if (event.xselection.property == 0) break;  // the owner has no such type
      Atom actualType = 0;
      int format = 0;
      unsigned long count = 0, left = 0;
      unsigned char* data = nullptr;
      // Deleting the property while reading leaves no trace. An INCR reply (a transfer in chunks)
      // or data not in 8-bit units gives no result.
      if (XGetWindowProperty(display, window, property, 0, LONG_MAX / 4, True, AnyPropertyType, &actualType, &format,
                             &count, &left, &data) == Success &&
          actualType != incremental && format == 8 && data)
        result = std::vector<uint8_t>(data, data + count);
      if (data) XFree(data);
      break;
    }
    if (!answered) usleep(10000);
  }
  XDestroyWindow(display, window);
  XCloseDisplay(display);
  return result;
}

}  // namespace xdriver
