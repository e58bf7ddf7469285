#pragma once
// The link with the companion sample editor, a separate program. It connects to the local
// socket "tamborix-companion" (in the temporary folder) and may stay connected: its
// connecting means it has opened, and each file name it sends (UTF-8, ended by NUL or a
// line break) is a sample it hands back. The only thing sent to it is "close" + line
// break, asking it to close.
#include <QLocalServer>
#include <QObject>
#include <map>
#include <string>

class QLocalSocket;
class QWidget;

extern const char kCompanionSocketName[];  // "tamborix-companion"

class TCompanionLink : public QObject {
  Q_OBJECT
 public:
  explicit TCompanionLink(QObject* parent = nullptr);
  ~TCompanionLink() override;

  bool Listening() const { return server_.isListening(); }
  bool Connected() const { return !sockets_.empty(); }
  // Asks every connected companion to close.
  void AskToClose();

  // Places the companion's window against the main window's left edge, tops aligned, without
  // activating it. Only on X11 and only when a window titled like the companion is found.
  static void SnapWindow(const QWidget& mainWindow);

 signals:
  void Opened();
  void FileReceived(const QString& fileName);

 private:
  void Accept();
  void Read(QLocalSocket* socket);

  QLocalServer server_;
  std::map<QLocalSocket*, std::string> sockets_;  // with what has arrived but not ended yet
};
