/*
 * Builds an operation name table from a monitor configuration file. The file is copied into a
 * scratch folder's Config, the executable directory is pointed at that folder, and the names are
 * read from an offline CMonitorControl.
 */
#include "tools/export/OperationNames.h"

#include <atomic>

#include "platform/System.h"
#include "platform/TextConv.h"
#include "shell/MonitorControl.h"
#include "tools/ProgramMain.h"
#include "tools/ScratchFolder.h"

namespace fs = std::filesystem;

bool LoadOperationNames(const fs::path& configFile, OperationNameTable& table, std::string& problem) {
    // Each successful load takes the next value of this counter, which is shared across calls and
    // threads.
    static std::atomic<std::uint64_t> serials{0};
    table = OperationNameTable();
    std::error_code ec;
    if (!fs::is_regular_file(SystemPath(configFile), ec)) {
        problem = fs::exists(SystemPath(configFile), ec) ? "not a regular file" : "no such file";
        return false;
    }
    try {
        ScratchFolder scratch;
        fs::create_directories(scratch.Path() / "Config", ec);
        if (ec) {
            problem = "cannot be read (" + ec.message() + ")";
            return false;
        }
        if (!CopyFileBytes(configFile, scratch.Path() / "Config" / "MonitorConfig.xml")) {
            problem = "cannot be read";
            return false;
        }
        // The override applies to the whole process, so it is cleared again on both the normal
        // path and the exception path.
        SetExecutableDirOverride(WidePath(scratch.Path()));
        {
            // The monitor is destroyed in its own scope, before the override is cleared.
            const CMonitorControl offline(true);
            for (const auto& [type, names] : offline.OperationNames()) {
                OperationKindNames& kind = table.kinds[type];
                kind.name = WideToNarrow(names.strKindName);
                for (const auto& [code, text] : names.mapName1) kind.value1.emplace(code, WideToNarrow(text));
                for (const auto& [code, text] : names.mapName2) kind.value2.emplace(code, WideToNarrow(text));
            }
        }
        SetExecutableDirOverride(CString());
    } catch (const std::exception& e) {
        SetExecutableDirOverride(CString());
        problem = e.what();
        return false;
    }
    // A configuration that yields no kinds fails and takes no serial.
    if (table.kinds.empty()) {
        problem = "names no operation (not a monitor configuration)";
        return false;
    }
    table.serial = ++serials;
    return true;
}
