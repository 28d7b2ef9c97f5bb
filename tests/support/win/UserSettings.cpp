// Win32 backend of the test settings: the user's Internet Options proxy and the monitor device
// class's driver key, in the registry (of the test's Wine prefix under Wine).
#include "tests/support/UserSettings.h"

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <cwchar>
#include <vector>

namespace {

const wchar_t kInternetSettings[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
const wchar_t kConnections[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Connections";
// The trailing backslash lets the constructor append the four-digit index directly.
const wchar_t kMonitorClass[] = L"SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E96E-E325-11CE-BFC1-08002BE10318}\\";

// A value as it was: its type and bytes, or none.
struct SavedValue {
    std::wstring key;
    std::wstring name;
    bool existed = false;
    DWORD type = 0;
    std::vector<BYTE> bytes;
};

// The first call asks only for the size, and the second reads the bytes; existed is true only when
// both succeed, so a missing value leads Restore to delete. RRF_NOEXPAND keeps REG_EXPAND_SZ text
// unexpanded, so it is written back as it was.
SavedValue Save(HKEY root, const std::wstring& key, const std::wstring& name) {
    SavedValue saved;
    saved.key = key;
    saved.name = name;
    DWORD size = 0;
    if (::RegGetValueW(root, key.c_str(), name.c_str(), RRF_RT_ANY | RRF_NOEXPAND, &saved.type, nullptr, &size) !=
        ERROR_SUCCESS)
        return saved;
    saved.bytes.resize(size);
    saved.existed = ::RegGetValueW(root, key.c_str(), name.c_str(), RRF_RT_ANY | RRF_NOEXPAND, &saved.type,
                                   saved.bytes.data(), &size) == ERROR_SUCCESS;
    // Trims the buffer to the size the read reports.
    saved.bytes.resize(size);
    return saved;
}

// RegCreateKeyExW opens the key or makes it when missing, so a write can leave a new key behind.
bool Write(HKEY root, const std::wstring& key, const std::wstring& name, DWORD type, const void* data, size_t size) {
    HKEY handle = nullptr;
    if (::RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &handle, nullptr) != ERROR_SUCCESS)
        return false;
    const bool ok = ::RegSetValueExW(handle, name.c_str(), 0, type, static_cast<const BYTE*>(data),
                                     static_cast<DWORD>(size)) == ERROR_SUCCESS;
    ::RegCloseKey(handle);
    return ok;
}

bool WriteText(HKEY root, const std::wstring& key, const std::wstring& name, const std::wstring& text) {
    // The size counts the terminating null; for example, "h:1" gives 4 wchar_t, or 8 bytes.
    return Write(root, key, name, REG_SZ, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
}

// A value that did not exist is deleted, but a key that Write created stays.
void Restore(HKEY root, const SavedValue& saved) {
    if (saved.existed)
        Write(root, saved.key, saved.name, saved.type, saved.bytes.data(), saved.bytes.size());
    else
        ::RegDeleteKeyValueW(root, saved.key.c_str(), saved.name.c_str());
}

// Appends little-endian, so 0x46 becomes 46 00 00 00.
void AppendDword(std::vector<BYTE>& blob, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) blob.push_back(static_cast<BYTE>(value >> (8 * i)));
}

// Appends the byte count, then the bytes with no terminator; for example, "h:1" becomes 03 00 00
// 00 'h' ':' '1'.
void AppendText(std::vector<BYTE>& blob, const std::string& text) {
    AppendDword(blob, static_cast<std::uint32_t>(text.size()));
    blob.insert(blob.end(), text.begin(), text.end());
}

// Widens each char to one wchar_t, which keeps ASCII text as it is.
std::wstring Wide(const std::string& ascii) {
    return std::wstring(ascii.begin(), ascii.end());
}

}  // namespace

struct ScopedUserProxy::Saved {
    std::vector<SavedValue> values;
};

ScopedUserProxy::ScopedUserProxy(const std::string& proxy, const std::string& bypass)
    : m_saved(std::make_unique<Saved>()) {
    // All five values are saved before any is written, so the destructor can put each back.
    for (const wchar_t* name : {L"ProxyEnable", L"ProxyServer", L"ProxyOverride"})
        m_saved->values.push_back(Save(HKEY_CURRENT_USER, kInternetSettings, name));
    for (const wchar_t* name : {L"DefaultConnectionSettings", L"SavedLegacySettings"})
        m_saved->values.push_back(Save(HKEY_CURRENT_USER, kConnections, name));

    const DWORD enable = 1;
    Write(HKEY_CURRENT_USER, kInternetSettings, L"ProxyEnable", REG_DWORD, &enable, sizeof enable);
    WriteText(HKEY_CURRENT_USER, kInternetSettings, L"ProxyServer", Wide(proxy));
    WriteText(HKEY_CURRENT_USER, kInternetSettings, L"ProxyOverride", Wide(bypass));
    // The connection settings record: version 0x46, a change counter, the flags (1 direct,
    // 2 named proxy, 4 configuration script, 8 automatic detection), the proxy, the bypass list and
    // the script's address, each a length and its bytes, then room that the dialog keeps zeroed.
    std::vector<BYTE> blob;
    AppendDword(blob, 0x46);
    AppendDword(blob, 1);
    // Direct plus named proxy, that is 3.
    AppendDword(blob, 0x1 | 0x2);
    AppendText(blob, proxy);
    AppendText(blob, bypass);
    // The script address is empty, so its length is 0 and no bytes follow.
    AppendText(blob, "");
    blob.resize(blob.size() + 32, 0);
    // Both record names get the same blob.
    for (const wchar_t* name : {L"DefaultConnectionSettings", L"SavedLegacySettings"})
        Write(HKEY_CURRENT_USER, kConnections, name, REG_BINARY, blob.data(), blob.size());
}

ScopedUserProxy::~ScopedUserProxy() {
    // Each saved value is restored, or deleted when it did not exist.
    for (const SavedValue& saved : m_saved->values) Restore(HKEY_CURRENT_USER, saved);
}

struct ScopedMonitorDriverDesc::Saved {
    std::wstring key;
    bool keyExisted = false;
    SavedValue value;
};

ScopedMonitorDriverDesc::ScopedMonitorDriverDesc(int index, const std::optional<std::wstring>& value)
    : m_saved(std::make_unique<Saved>()) {
    wchar_t subKey[8];
    // An index of 3 gives "0003".
    std::swprintf(subKey, 8, L"%04d", index);
    m_saved->key = std::wstring(kMonitorClass) + subKey;
    HKEY handle = nullptr;
    // This is checked before anything is written, because WriteText makes the key when missing and
    // the destructor must know whether to remove it.
    m_saved->keyExisted =
        ::RegOpenKeyExW(HKEY_LOCAL_MACHINE, m_saved->key.c_str(), 0, KEY_QUERY_VALUE, &handle) == ERROR_SUCCESS;
    // The handle is set only when the open succeeded.
    if (handle) ::RegCloseKey(handle);
    m_saved->value = Save(HKEY_LOCAL_MACHINE, m_saved->key, L"DriverDesc");
    if (value) {
        m_made = WriteText(HKEY_LOCAL_MACHINE, m_saved->key, L"DriverDesc", *value);
    } else {
        const LSTATUS rc = ::RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, m_saved->key.c_str(), L"DriverDesc");
        // A value that was already absent counts as made.
        m_made = rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
    }
}

ScopedMonitorDriverDesc::~ScopedMonitorDriverDesc() {
    // When the key existed, only DriverDesc is restored; otherwise the whole key that the write
    // made is deleted.
    if (m_saved->keyExisted)
        Restore(HKEY_LOCAL_MACHINE, m_saved->value);
    else
        ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, m_saved->key.c_str());
}

bool ScopedMonitorDriverDesc::Supported() {
    return true;
}
