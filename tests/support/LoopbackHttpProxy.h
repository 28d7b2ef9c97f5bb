// A tiny forwarding HTTP proxy on 127.0.0.1 for tests, on a port the system chooses. It takes
// requests in the proxy form ("GET http://HOST:PORT/path HTTP/1.1") and forwards those for one
// host name, which need not resolve anywhere, to a port of the loopback address; a request for any
// other host, or in any other form, gets 502. So a server that stands behind that name is reached
// through the proxy and no other way.
//
// Boost.Asio stays inside the .cpp, as in LoopbackHttpServer.h.
#pragma once

#include <memory>
#include <string>

class LoopbackHttpProxy {
public:
    // Forwards the requests for `hostName` (any port) to 127.0.0.1:`targetPort`.
    LoopbackHttpProxy(std::string hostName, int targetPort);
    ~LoopbackHttpProxy();
    LoopbackHttpProxy(const LoopbackHttpProxy&) = delete;
    LoopbackHttpProxy& operator=(const LoopbackHttpProxy&) = delete;

    int Port() const;
    // Requests received, those forwarded, and the target of the last one ("http://HOST/path").
    int Requests() const;
    int Forwarded() const;
    std::string LastTarget() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
