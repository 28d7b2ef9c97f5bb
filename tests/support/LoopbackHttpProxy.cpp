// The tests' forwarding proxy, on Boost.Asio: one connection at a time, handled start to end on the
// proxy's own thread with blocking calls (a test makes one request at a time); the destructor
// closes the listening socket and joins the thread.
#include "tests/support/LoopbackHttpProxy.h"

#include <atomic>
#include <boost/asio/buffer.hpp>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address_v4.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace asio = boost::asio;
using asio::ip::tcp;
using boost::system::error_code;

struct LoopbackHttpProxy::Impl {
    Impl(std::string name, int target) : hostName(std::move(name)), targetPort(target) {
        error_code error;
        const tcp::endpoint endpoint(asio::ip::address_v4::loopback(), 0);
        acceptor.open(endpoint.protocol(), error);
        if (!error) acceptor.bind(endpoint, error);
        if (!error) acceptor.listen(16, error);
        if (!error) port = acceptor.local_endpoint(error).port();
        if (error) throw std::runtime_error("loopback proxy: cannot listen: " + error.message());
        thread = std::thread([this] { Serve(); });
    }

    ~Impl() {
        stopping = true;
        // A connection to ourselves wakes the blocking accept, which then sees `stopping`.
        error_code ignored;
        tcp::socket wake(io);
        wake.connect(tcp::endpoint(asio::ip::address_v4::loopback(), static_cast<unsigned short>(port)), ignored);
        thread.join();
    }

    void Serve() {
        while (!stopping) {
            tcp::socket client(io);
            error_code error;
            acceptor.accept(client, error);
            if (error || stopping) continue;
            Handle(client);
            client.shutdown(tcp::socket::shutdown_both, error);
            client.close(error);
        }
    }

    // Reads the request head; forwards it when it is in the proxy form for `hostName`.
    void Handle(tcp::socket& client) {
        std::string head;
        char buffer[4096];
        error_code error;
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
            const size_t n = client.read_some(asio::buffer(buffer), error);
            if (error) return;
            head.append(buffer, n);
        }
        ++requests;
        const size_t lineEnd = head.find("\r\n");
        const std::string line = head.substr(0, lineEnd);
        const size_t first = line.find(' ');
        const size_t last = line.rfind(' ');
        const std::string target = first < last ? line.substr(first + 1, last - first - 1) : std::string();
        {
            std::lock_guard<std::mutex> lock(mutex);
            lastTarget = target;
        }
        // "http://HOST[:PORT]/path": the host decides, the port is the target's.
        const std::string scheme = "http://";
        const size_t hostEnd = target.find_first_of(":/", scheme.size());
        const bool routed = target.rfind(scheme, 0) == 0 && hostEnd != std::string::npos &&
                            target.compare(scheme.size(), hostEnd - scheme.size(), hostName) == 0;
        if (!routed) {
            const std::string reply = "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            asio::write(client, asio::buffer(reply), error);
            return;
        }
        const size_t pathStart = target.find('/', scheme.size());
        const std::string path = pathStart == std::string::npos ? "/" : target.substr(pathStart);
        tcp::socket server(io);
        server.connect(tcp::endpoint(asio::ip::address_v4::loopback(), static_cast<unsigned short>(targetPort)), error);
        if (error) return;
        ++forwarded;
        const std::string request = line.substr(0, first) + " " + path +
                                    " HTTP/1.1\r\nHost: " + target.substr(scheme.size(), pathStart - scheme.size()) +
                                    "\r\nConnection: close\r\n\r\n";
        asio::write(server, asio::buffer(request), error);
        // The answer goes back as it comes, until the server closes.
        while (!error) {
            const size_t n = server.read_some(asio::buffer(buffer), error);
            if (n > 0) asio::write(client, asio::buffer(buffer, n), error);
        }
    }

    asio::io_context io;
    tcp::acceptor acceptor{io};
    const std::string hostName;
    const int targetPort;
    int port = 0;
    std::atomic<bool> stopping{false};
    std::atomic<int> requests{0};
    std::atomic<int> forwarded{0};
    mutable std::mutex mutex;
    std::string lastTarget;
    std::thread thread;  // last: started once everything above exists, joined first
};

LoopbackHttpProxy::LoopbackHttpProxy(std::string hostName, int targetPort)
    : m_impl(std::make_unique<Impl>(std::move(hostName), targetPort)) {}

LoopbackHttpProxy::~LoopbackHttpProxy() = default;

int LoopbackHttpProxy::Port() const {
    return m_impl->port;
}

int LoopbackHttpProxy::Requests() const {
    return m_impl->requests;
}

int LoopbackHttpProxy::Forwarded() const {
    return m_impl->forwarded;
}

std::string LoopbackHttpProxy::LastTarget() const {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->lastTarget;
}
