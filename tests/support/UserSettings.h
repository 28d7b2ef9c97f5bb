// Settings of the user and the machine that the platform layer reads, made by a test and undone
// when the guard goes: the user's proxy and the monitor device class's driver description. One
// backend per platform (posix/, win/), as platform/ has.
#pragma once

#include <memory>
#include <optional>
#include <string>

// The user's HTTP proxy for this process: on POSIX the environment variables that libcurl reads
// (http_proxy, HTTPS_PROXY, no_proxy; the others of their kind are cleared while the guard lives);
// on Windows the Internet Options proxy settings in the user's registry, written as the Internet
// Options dialog writes them (ProxyEnable, ProxyServer, ProxyOverride and the Connections key's
// DefaultConnectionSettings). `proxy` is "HOST:PORT"; `bypass` lists the names that go direct,
// separated by ';' (made ',' for libcurl).
class ScopedUserProxy {
public:
    ScopedUserProxy(const std::string& proxy, const std::string& bypass);
    ~ScopedUserProxy();
    ScopedUserProxy(const ScopedUserProxy&) = delete;
    ScopedUserProxy& operator=(const ScopedUserProxy&) = delete;

    struct Saved;

private:
    std::unique_ptr<Saved> m_saved;
};

// DriverDesc of the monitor device class's driver key `index` ("0000", "0001"...) under
// HKEY_LOCAL_MACHINE, set to `value` (or removed when there is none) while the guard lives; the
// key is made when missing and removed again. Windows only: Supported() is false on POSIX, which
// has no such key.
class ScopedMonitorDriverDesc {
public:
    ScopedMonitorDriverDesc(int index, const std::optional<std::wstring>& value);
    ~ScopedMonitorDriverDesc();
    ScopedMonitorDriverDesc(const ScopedMonitorDriverDesc&) = delete;
    ScopedMonitorDriverDesc& operator=(const ScopedMonitorDriverDesc&) = delete;

    static bool Supported();
    // False when the setting could not be made.
    bool Made() const { return m_made; }

    struct Saved;

private:
    std::unique_ptr<Saved> m_saved;
    bool m_made = false;
};
