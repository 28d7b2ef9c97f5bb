// POSIX backend of the test settings: the proxy variables of the environment.
#include "tests/support/UserSettings.h"

#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// Every variable through which libcurl may pick a proxy.
const char* const kProxyVariables[] = {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY",
                                       "all_proxy",  "ALL_PROXY",  "no_proxy",    "NO_PROXY"};

}  // namespace

// Holds each variable's name with its value before the guard, or nullopt when it was unset, in
// kProxyVariables order.
struct ScopedUserProxy::Saved {
    std::vector<std::pair<std::string, std::optional<std::string>>> variables;
};

ScopedUserProxy::ScopedUserProxy(const std::string& proxy, const std::string& bypass)
    : m_saved(std::make_unique<Saved>()) {
    // Each variable is saved and then removed, so only the three set below can choose a proxy
    // while the guard lives.
    for (const char* name : kProxyVariables) {
        const char* value = std::getenv(name);
        m_saved->variables.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        ::unsetenv(name);
    }
    // libcurl separates no_proxy names with commas, so "a;b" becomes "a,b".
    std::string noProxy = bypass;
    for (char& c : noProxy)
        if (c == ';') c = ',';
    ::setenv("http_proxy", ("http://" + proxy).c_str(), 1);
    ::setenv("HTTPS_PROXY", ("http://" + proxy).c_str(), 1);
    ::setenv("no_proxy", noProxy.c_str(), 1);
}

ScopedUserProxy::~ScopedUserProxy() {
    // Each saved variable is put back or removed again, including those the constructor only
    // cleared.
    for (const auto& [name, value] : m_saved->variables) {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
}

struct ScopedMonitorDriverDesc::Saved {};

// No such key exists here: the guard does nothing, and Made() stays false.
ScopedMonitorDriverDesc::ScopedMonitorDriverDesc(int, const std::optional<std::wstring>&) {}
ScopedMonitorDriverDesc::~ScopedMonitorDriverDesc() = default;

bool ScopedMonitorDriverDesc::Supported() {
    return false;
}
