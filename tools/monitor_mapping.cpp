// monitor-mapping: regenerates a host installation's monitor configuration file
// (HOSTDIR/Config/MonitorConfig.xml) from its UI description files and command and request
// headers. Headers in a legacy code page are read as --code-page says (tools/ProgramMain.h).
//
// Exit codes: 0 done, 1 the host folder cannot be used, 2 bad usage.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "host/Markup.h"
#include "platform/File.h"
#include "platform/System.h"
#include "platform/TextConv.h"
#include "shell/MonitorControl.h"
#include "tools/ProgramMain.h"
#include "tools/ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

int Fail(const std::string& message) {
    std::cerr << "monitor-mapping: " << message << "\n";
    return 1;
}

// Why `config` could not be replaced by a new file, or "" when it can: its folder must take a
// new file (tried with a new name of its own, removed at once) and the file must not be marked
// read-only.
std::string ReplaceProblem(const fs::path& config) {
    std::error_code ec;
    const fs::perms perms = fs::status(SystemPath(config), ec).permissions();
    if (!ec && (perms & fs::perms::owner_write) == fs::perms::none) return "the file is read-only";
    const CString probe = WidePath(config) + CString(L".tmp" + std::to_wstring(std::random_device{}()) + L"~");
    CFile file;
    if (!file.Open(probe, CFile::modeCreate | CFile::modeCreateNew | CFile::modeWrite | CFile::shareExclusive))
        return "the folder takes no new file";
    file.Close();
    try {
        CFile::Remove(probe);
    } catch (const CFileException&) {
    }
    return "";
}

// "" when `config` loads whole with its root (and, once generated, its mapping); otherwise why not.
std::string ConfigProblem(const fs::path& config, bool generated) {
    CMarkup xml;
    if (!xml.Load(WidePath(config))) {
        const std::string why = WideToNarrow(xml.GetResult().str());
        return "not a whole monitor configuration file" + (why.empty() ? std::string() : " (" + why + ")");
    }
    if (!xml.FindElem(L"MonitorConfig")) return "not a monitor configuration file";
    if (generated && !(xml.IntoElem() && xml.FindElem(L"OperationMapping"))) return "no mapping in it";
    return "";
}

int Regenerate(const fs::path& hostDir) {
    std::error_code ec;
    // Folders of any length: std::filesystem and the streams get the system's form of each path,
    // and the listing goes through the platform layer (tools/ProgramMain.h).
    const fs::file_status status = fs::status(SystemPath(hostDir), ec);
    if (status.type() == fs::file_type::not_found) return Fail(Utf8(hostDir) + ": no such directory");
    if (ec) return Fail(Utf8(hostDir) + ": cannot be read (" + ec.message() + ")");
    if (!fs::is_directory(status)) return Fail(Utf8(hostDir) + ": not a directory");
    std::vector<std::string> names;
    if (!ListNames(hostDir, names)) return Fail(Utf8(hostDir) + ": cannot be read");

    const fs::path config = hostDir / "Config" / "MonitorConfig.xml";
    if (!fs::exists(SystemPath(config), ec)) {
        // The generator rebuilds the sections of an existing file; start one with its root.
        fs::create_directories(SystemPath(config.parent_path()), ec);
        std::ofstream out(SystemPath(config), std::ios::binary);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<MonitorConfig/>\n";
        if (!out) return Fail(Utf8(config) + ": cannot be created");
    } else if (const std::string problem = ConfigProblem(config, false); !problem.empty()) {
        // Rebuilding would drop what could not be read: leave such a file as it is and say why.
        return Fail(Utf8(config) + ": " + problem + "; left as it is");
    }
    // The new document is saved into a new file put in the old one's place: see first that the
    // folder takes a new file and that the file may be replaced, so that a run that cannot save
    // says so instead of claiming success.
    if (const std::string problem = ReplaceProblem(config); !problem.empty())
        return Fail(Utf8(config) + ": could not be replaced (" + problem + "); left as it is");
    // The monitor starts in an empty private folder, so that its start-up sweep of leftovers
    // never touches the host's data folder (a running terminal may own those files); the
    // generator then reads and writes the host folder, which it looks up at each call.
    {
        ScratchFolder scratch;
        SetExecutableDirOverride(WidePath(scratch.Path()));
        CMonitorControl monitor(true);
        SetExecutableDirOverride(WidePath(hostDir));
        monitor.CreateOperationMapping();
    }
    SetExecutableDirOverride(CString());
    if (!ConfigProblem(config, true).empty()) return Fail(Utf8(config) + ": could not be written");
    std::cout << Utf8(config) << ": regenerated\n";
    return 0;
}

}  // namespace

int ProgramMain(const std::vector<std::string>& arguments) {
    const char* usage =
        "usage: monitor-mapping [--code-page N] HOSTDIR\n"
        "Regenerates HOSTDIR/Config/MonitorConfig.xml from HOSTDIR's configuration.xml, menu.xml,\n"
        "toolbar.xml, dialog.xml, tab.xml, command headers and ClientRequest.h.\n"
        "Headers without a byte-order mark that are not UTF-8 are read in the Windows code page N\n"
        "(default: the system's ANSI code page on Windows, 936 elsewhere); a line that is no text of\n"
        "that code page is reported on standard error.\n";
    std::vector<std::string> args = arguments;
    if (const std::string problem = TakeCodePageOption(args); !problem.empty()) {
        std::cerr << "monitor-mapping: " << problem << " (monitor-mapping --help shows the usage)\n";
        return 2;
    }
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << usage;
        return 0;
    }
    if (args.size() != 1 || args[0].rfind("-", 0) == 0) {
        std::cerr << "monitor-mapping: " << (args.size() == 1 ? "unknown option " + args[0] : "one HOSTDIR expected")
                  << " (monitor-mapping --help shows the usage)\n";
        return 2;
    }
    try {
        return Regenerate(fs::absolute(PathFromUtf8(args[0])));
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
}
