// A tiny HTTP server on 127.0.0.1 for tests: fixed routes, each connection on its own thread
// (a browser opens several at once), bounded reads, stopped with the object.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace MbTest {

struct HttpReply {
    int status = 200;
    std::string reason = "OK";
    std::string body;
    std::string extraHeaders; // "Name: value\r\n" lines
    bool hang = false;        // accept the request and never answer
    // The body is sent this many times over (a large answer without holding it).
    std::size_t repeat = 1;
    // The Content-Length announced: -1 the true one, -2 none (the connection's end ends it),
    // else this number whatever is sent (a server that lies).
    long long announcedLength = -1;
};

class LocalHttpServer final {
public:
    LocalHttpServer() {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system choose a free port, which getsockname reads back below, so
        // servers in parallel tests do not collide.
        address.sin_port = 0;
        ::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(listener, 16);
        socklen_t length = sizeof address;
        ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length);
        portNumber = ntohs(address.sin_port);
        // Started last, when the socket is listening and all members exist. In the initialiser
        // list it would start before the mutex and the containers declared after it.
        thread = std::thread([this] { Serve(); });
    }
    ~LocalHttpServer() {
        stop = true;
        // The accepting thread ends first, so that no connection thread can be added while the
        // list is being taken.
        thread.join();
        std::vector<std::thread> running;
        {
            std::lock_guard lock(mutex);
            // Moved out under the lock and joined outside it: a connection thread may itself be
            // waiting for the mutex, and joining it with the lock held would deadlock.
            running.swap(clients);
        }
        for (std::thread &t : running) {
            t.join();
        }
        // No thread is left by now, so held needs no lock.
        for (int fd : held) {
            ::close(fd);
        }
        ::close(listener);
    }
    LocalHttpServer(const LocalHttpServer &) = delete;
    LocalHttpServer &operator=(const LocalHttpServer &) = delete;

    void Route(const std::string &path, HttpReply reply) {
        std::lock_guard lock(mutex);
        routes[path] = std::move(reply);
    }
    std::string Url(const std::string &path) const {
        return "http://127.0.0.1:" + std::to_string(portNumber) + path;
    }
    int port() const { return portNumber; }
    // Bytes of answers sent so far, headers included.
    std::size_t bytesSent() const { return sentBytes.load(); }
    // Paths requested so far, in order.
    std::vector<std::string> requests() const {
        std::lock_guard lock(mutex);
        return seen;
    }

private:
    void Serve() {
        while (!stop) {
            pollfd p{listener, POLLIN, 0};
            // The poll timeout only bounds how late the server notices that it should stop.
            if (::poll(&p, 1, 20) <= 0) {
                continue;
            }
            int client = ::accept(listener, nullptr, nullptr);
            if (client >= 0) {
                std::lock_guard lock(mutex);
                clients.emplace_back([this, client] { Answer(client); });
            }
        }
    }

    void Answer(int client) {
        std::string head;
        char buffer[1024];
        // A browser may open a connection ahead of need and send nothing on it for a while.
        int waited = 0;
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < 16384 && !stop &&
               waited < 5000) {
            pollfd p{client, POLLIN, 0};
            int ready = ::poll(&p, 1, 20);
            if (ready == 0) {
                waited += 20;
                continue;
            }
            if (ready < 0) {
                break;
            }
            ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            if (got <= 0) {
                break;
            }
            head.append(buffer, static_cast<std::size_t>(got));
        }
        std::string path;
        std::size_t space = head.find(' ');
        if (space != std::string::npos) {
            path = head.substr(space + 1, head.find(' ', space + 1) - space - 1);
        }
        if (path.empty()) {
            ::close(client);
            return;
        }
        HttpReply reply{404, "Not Found", "no such route", "", false};
        {
            std::lock_guard lock(mutex);
            seen.push_back(path);
            auto it = routes.find(path);
            if (it != routes.end()) {
                reply = it->second;
            }
        }
        if (reply.hang) {
            std::lock_guard lock(mutex);
            held.push_back(client);
            return;
        }
        const std::size_t length = reply.body.size() * reply.repeat;
        std::string lengthHeader;
        if (reply.announcedLength == -1) {
            lengthHeader = "Content-Length: " + std::to_string(length) + "\r\n";
        } else if (reply.announcedLength >= 0) {
            lengthHeader = "Content-Length: " + std::to_string(reply.announcedLength) + "\r\n";
        }
        std::string answerHead = "HTTP/1.1 " + std::to_string(reply.status) + " " + reply.reason +
                                 "\r\n" + lengthHeader + "Connection: close\r\n" +
                                 reply.extraHeaders + "\r\n";
        auto sendAll = [&](const std::string &bytes) {
            std::size_t sent = 0;
            while (sent < bytes.size() && !stop) {
                ssize_t n = ::send(client, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) {
                    return false;
                }
                sent += static_cast<std::size_t>(n);
                sentBytes += static_cast<std::size_t>(n);
            }
            return sent == bytes.size();
        };
        if (sendAll(answerHead)) {
            for (std::size_t i = 0; i < reply.repeat && sendAll(reply.body); ++i) {
            }
        }
        ::close(client);
    }

    int listener = -1;
    int portNumber = 0;
    std::atomic<bool> stop{false};
    std::atomic<std::size_t> sentBytes{0};
    std::thread thread;
    // Mutable so that the const requests() can lock it.
    mutable std::mutex mutex;
    std::map<std::string, HttpReply> routes;
    std::vector<std::string> seen;
    std::vector<int> held;
    std::vector<std::thread> clients;
};

// A port on 127.0.0.1 that nothing listens on: bound, then closed again.
inline int ClosedLocalPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    // The system picks the number at bind, so it must be read before the socket is closed.
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

} // namespace MbTest
