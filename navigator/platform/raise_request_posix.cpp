#include "raise_request.h"

#include "named_lock.h"

#include <QLocalServer>
#include <QLocalSocket>

#include <cstring>
#include <string>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace quellory::platform {
namespace {

constexpr char kRaise[] = "raise\n";
constexpr qint64 kLongestRequest = 64;

}  // namespace

struct RaiseRequests::Listener {
    QLocalServer server;
    std::function<void()> onRaise;
};

RaiseRequests::~RaiseRequests() = default;

bool RaiseRequests::Listening() const {
    return listener_->server.isListening();
}

RaiseRequests::RaiseRequests(std::string_view name, std::function<void()> onRaise)
    : listener_(std::make_unique<Listener>()) {
    listener_->onRaise = std::move(onRaise);
    if (name.empty()) return;
    QLocalServer& server = listener_->server;
    Listener* listener = listener_.get();
    const QString path = QString::fromStdString(NamedLock::SocketPathFor(name).string());
    // A socket left by a copy that crashed; no live copy can own it, since
    // the caller holds the name.
    QLocalServer::removeServer(path);
    server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server.listen(path)) return;
    QObject::connect(&server, &QLocalServer::newConnection, &server, [listener] {
        while (QLocalSocket* peer = listener->server.nextPendingConnection()) {
            QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            QObject::connect(peer, &QLocalSocket::readyRead, peer, [listener, peer] {
                if (peer->bytesAvailable() > kLongestRequest) {
                    peer->abort();
                    return;
                }
                if (!peer->canReadLine()) return;
                if (peer->readLine(kLongestRequest) == kRaise && listener->onRaise) listener->onRaise();
                peer->disconnectFromServer();
            });
        }
    });
}

bool RequestRaise(std::string_view name) {
    if (name.empty()) return false;
    const std::string path = NamedLock::SocketPathFor(name).string();
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path)) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // Non-blocking: a copy too busy to accept is not waited for.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    bool sent = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    if (sent) {
        const ssize_t length = static_cast<ssize_t>(sizeof(kRaise) - 1);
        sent = ::send(fd, kRaise, sizeof(kRaise) - 1, MSG_NOSIGNAL) == length;
    }
    ::close(fd);
    return sent;
}

}  // namespace quellory::platform
