// tamborix: the desktop program.
#include <QApplication>
#include <QTextStream>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Tamborix");
  QApplication::setApplicationVersion(TAMBORIX_VERSION_TEXT);
  QTextStream(stdout) << "Tamborix " TAMBORIX_VERSION_TEXT "\n"
                      << "Usage: tamborix [/NoSplash] [/T] [LOOP.txp ...]\n"
                      << "The main window is not part of this build yet; use tamborix-cli.\n";
  return 0;
}
