// tamborix: the desktop program.
#include <QApplication>
#include <QTextStream>
#include <QTimer>

#include "ui/gallery/Gallery.h"

namespace {

int RunGallery(QApplication& app, const QStringList& args) {
  const int style = args.indexOf("--skin");
  TGalleryWindow gallery(QCoreApplication::applicationDirPath(), style >= 0 && style + 1 < args.size() ? args[style + 1] : QString());
  const int grab = args.indexOf("--grab");
  if (grab >= 0) {
    // Draws the gallery once into a PNG file and ends: for the screenshot in the docs.
    if (grab + 1 >= args.size()) {
      QTextStream(stderr) << "--grab needs a file name\n";
      return 2;
    }
    gallery.show();
    gallery.Style().ShowTitle(gallery.Targets(), true);
    QCoreApplication::processEvents();
    if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
    QCoreApplication::processEvents();
    const bool saved = gallery.grab().save(args[grab + 1], "PNG");
    if (!saved) QTextStream(stderr) << "cannot write " << args[grab + 1] << "\n";
    return saved ? 0 : 1;
  }
  gallery.SetAnimated(true);
  gallery.show();
  return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Tamborix");
  QApplication::setApplicationVersion(TAMBORIX_VERSION_TEXT);
  const QStringList args = QCoreApplication::arguments();
  if (args.contains("--gallery")) return RunGallery(app, args);
  QTextStream(stdout) << "Tamborix " TAMBORIX_VERSION_TEXT "\n"
                      << "Usage: tamborix [/NoSplash] [/T] [LOOP.txp ...]\n"
                      << "       tamborix --gallery [--skin NAME] [--grab FILE.png]\n"
                      << "The main window is not part of this build yet; use tamborix-cli, or look at the\n"
                      << "controls with --gallery.\n";
  return 0;
}
