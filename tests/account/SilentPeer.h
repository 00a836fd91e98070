#pragma once
// A peer on 127.0.0.1 (a port it picks) that takes connections and reads what arrives, then
// answers nothing at all, or only the head of an answer and half its body, until it is gone: a
// server that stopped answering.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace QvTest {

class SilentPeer {
public:
    // `partial`: a status line, headers promising 1000 bytes and 10 of them.
    explicit SilentPeer(bool partial = false) : partial_(partial) {
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        ::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(listen_, 8);
        socklen_t len = sizeof addr;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    ~SilentPeer() {
        stop_ = true;
        ::shutdown(listen_, SHUT_RDWR);
        ::close(listen_);
        thread_.join();
        for (int c : clients_) ::close(c);
    }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    int Connections() const { return connections_.load(); }

private:
    void run() {
        while (!stop_) {
            const int c = ::accept(listen_, nullptr, nullptr);
            if (c < 0) return;
            ++connections_;
            clients_.push_back(c);
            char buf[4096];
            ::recv(c, buf, sizeof buf, 0);
            if (partial_) {
                const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nETag: \"0\"\r\n\r\n0123456789";
                ::send(c, head.data(), head.size(), MSG_NOSIGNAL);
            }
        }
    }
    bool partial_;
    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::vector<int> clients_;
    std::thread thread_;
};

} // namespace QvTest
