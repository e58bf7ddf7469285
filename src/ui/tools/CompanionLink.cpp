#include "ui/tools/CompanionLink.h"

#include <QLocalSocket>
#include <QTextStream>

#include "frontend/ToolRules.h"

const char kCompanionSocketName[] = "tamborix-companion";

namespace {
// A companion has no reason to send more than a few names at once; a flood is cut off.
constexpr size_t kMaxPendingBytes = 64 * 1024;
}  // namespace

TCompanionLink::TCompanionLink(QObject* parent) : QObject(parent) {
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&server_, &QLocalServer::newConnection, this, &TCompanionLink::Accept);
  if (server_.listen(kCompanionSocketName)) return;
  // A socket file left by a program that ended without cleaning up blocks the name; one
  // that still answers belongs to another running copy, which keeps it.
  QLocalSocket probe;
  probe.connectToServer(kCompanionSocketName);
  if (probe.waitForConnected(200)) {
    QTextStream(stderr) << "companion link: another Tamborix already listens on " << kCompanionSocketName << "\n";
    return;
  }
  QLocalServer::removeServer(kCompanionSocketName);
  if (!server_.listen(kCompanionSocketName))
    QTextStream(stderr) << "companion link: " << server_.errorString() << "\n";
}

TCompanionLink::~TCompanionLink() {
  for (auto& [socket, pending] : sockets_) socket->disconnect(this);
}

void TCompanionLink::Accept() {
  while (QLocalSocket* socket = server_.nextPendingConnection()) {
    sockets_[socket];
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Read(socket); });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
      Read(socket);
      sockets_.erase(socket);
      socket->deleteLater();
    });
    emit Opened();
    Read(socket);
  }
}

void TCompanionLink::Read(QLocalSocket* socket) {
  const auto found = sockets_.find(socket);
  if (found == sockets_.end()) return;
  std::string& pending = found->second;
  const QByteArray data = socket->readAll();
  pending.append(data.constData(), static_cast<size_t>(data.size()));
  while (const auto name = TakeCompanionMessage(pending)) emit FileReceived(QString::fromUtf8(name->data(), static_cast<qsizetype>(name->size())));
  if (pending.size() > kMaxPendingBytes) pending.clear();
}

void TCompanionLink::AskToClose() {
  for (auto& [socket, pending] : sockets_) {
    socket->write("close\n");
    socket->flush();
  }
}
