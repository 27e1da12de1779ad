#pragma once

// A loopback TCP relay to the Firebird server, on a thread of its own, that
// can drop every connection it carries once the server has sent a given
// number of bytes through it: a server lost in the middle of a run, without
// touching the server other tests use.

#include <QtGlobal>
#include <atomic>
#include <memory>

class TcpProxy {
public:
    explicit TcpProxy(quint16 serverPort = 3050);
    ~TcpProxy();
    TcpProxy(const TcpProxy&) = delete;
    TcpProxy& operator=(const TcpProxy&) = delete;

    quint16 Port() const { return port_; }
    // Bytes the server has sent through the relay so far.
    qint64 BytesFromServer() const { return fromServer_; }
    // From now on, once the server has sent `bytes` in all, every connection
    // is dropped and no new one is taken; -1: never.
    void CutAfter(qint64 bytes) { cutAfter_ = bytes; }

private:
    class Worker;
    std::unique_ptr<Worker> worker_;
    quint16 port_ = 0;
    std::atomic<qint64> fromServer_{0};
    std::atomic<qint64> cutAfter_{-1};
};
