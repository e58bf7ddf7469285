// The parts of the X driver that speak Xlib. Qt comes first: Xlib defines macros
// (Status, None, Bool) that Qt and GoogleTest headers must not see.
#include <QImage>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace xdriver {

bool SendDeleteWindow(unsigned long window) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
  XCloseDisplay(display);
  return sent != 0;
}

namespace {

int Channel(unsigned long pixel, unsigned long mask) {
  if (!mask) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  return static_cast<int>(((pixel & mask) >> shift) * 255 / (mask >> shift));
}

}  // namespace

QImage GrabWindow(unsigned long window) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return {};
  QImage image;
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable) {
    XImage* x = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                          static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (x) {
      image = QImage(attributes.width, attributes.height, QImage::Format_RGB32);
      for (int row = 0; row < attributes.height; ++row)
        for (int column = 0; column < attributes.width; ++column) {
          const unsigned long p = XGetPixel(x, column, row);
          image.setPixel(column, row, qRgb(Channel(p, x->red_mask), Channel(p, x->green_mask), Channel(p, x->blue_mask)));
        }
      XDestroyImage(x);
    }
  }
  XCloseDisplay(display);
  return image;
}

}  // namespace xdriver
