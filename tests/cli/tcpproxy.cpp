/*
 * Relays bytes between local clients and a server on the same machine, on a worker thread with its
 * own event loop. Each accepted client is paired with a new upstream socket, and signals move the
 * data both ways. The owner and the worker share two atomics: the count of bytes from the server
 * and the limit at which the relay cuts.
 */
#include "tcpproxy.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <future>

class TcpProxy::Worker : public QThread {
public:
    Worker(TcpProxy& owner, quint16 serverPort) : owner_(owner), serverPort_(serverPort) {}
    std::promise<quint16> listening;

protected:
    void run() override
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost);
        listening.set_value(server.serverPort());
        bool cut = false;
        const auto cutIfDue = [&] {
            // Checked after each block relayed from the server: with a limit of 1000 and blocks of
            // 600, the first passes and the cut follows the second, at 1200.
            const qint64 limit = owner_.cutAfter_;
            if (cut || limit < 0 || owner_.fromServer_ < limit) return;
            cut = true;
            server.close();
            for (QTcpSocket* s : server.findChildren<QTcpSocket*>()) s->abort();
        };
        QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
            while (QTcpSocket* client = server.nextPendingConnection()) {
                if (cut) {
                    client->abort();
                    continue;
                }
                auto* upstream = new QTcpSocket(&server);
                client->setParent(&server);
                upstream->connectToHost(QHostAddress::LocalHost, serverPort_);
                // What the client sends before the server's side is
                // connected waits in the client's socket.
                const auto relay = [client, upstream] {
                    if (upstream->state() == QAbstractSocket::ConnectedState && client->bytesAvailable() > 0)
                        upstream->write(client->readAll());
                };
                QObject::connect(client, &QTcpSocket::readyRead, upstream, relay);
                QObject::connect(upstream, &QTcpSocket::connected, client, relay);
                QObject::connect(upstream, &QTcpSocket::readyRead, client, [&, client, upstream] {
                    if (cut) return;
                    const QByteArray bytes = upstream->readAll();
                    owner_.fromServer_ += bytes.size();
                    client->write(bytes);
                    // Hands the bytes to the system before a possible cut, since abort discards
                    // what is still in the socket's buffer.
                    client->flush();
                    cutIfDue();
                });
                QObject::connect(client, &QTcpSocket::disconnected, upstream, &QTcpSocket::disconnectFromHost);
                QObject::connect(upstream, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
            }
        });
        exec();
    }

private:
    TcpProxy& owner_;
    quint16 serverPort_;
};

// The thread starts in the body, when the atomics declared after worker_ are initialized; get()
// then waits until the relay listens.
TcpProxy::TcpProxy(quint16 serverPort) : worker_(std::make_unique<Worker>(*this, serverPort))
{
    std::future<quint16> port = worker_->listening.get_future();
    worker_->start();
    port_ = port.get();
}

TcpProxy::~TcpProxy()
{
    worker_->quit();
    worker_->wait();
}
