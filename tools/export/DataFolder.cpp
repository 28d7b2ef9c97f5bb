/*
 * Finds the data files of a monitor folder and reads them as plain bytes. OpenDataFolder accepts a
 * host folder, a folder holding MONDAT, or a MONDAT folder. It chooses the data directory, a
 * host's configuration file and a display name, then lists the files that ClassifyDataFile
 * accepts, sorted by day. ReadPlainFile gives each file's content and unscrambles a container
 * through PlainContent.
 */
#include "tools/export/DataFolder.h"

#include <algorithm>
#include <cctype>
#include <fstream>

#include "store/Container.h"
#include "tools/ProgramMain.h"

namespace fs = std::filesystem;

// DATC has no day. DATA or DATB followed by 1 to 9 digits carries its day, so DATB6186 is
// statistics of day 6186. Nine digits at most keep the day well inside int64.
std::optional<DataFileName> ClassifyDataFile(const std::string& name) {
    if (name == "DATC") return DataFileName{DataKind::machine, std::nullopt};
    if (name.size() < 5 || name.size() > 13) return std::nullopt;
    const std::string prefix = name.substr(0, 4);
    if (prefix != "DATA" && prefix != "DATB") return std::nullopt;
    std::int64_t day = 0;
    for (size_t i = 4; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return std::nullopt;
        day = day * 10 + (name[i] - '0');
    }
    return DataFileName{prefix == "DATA" ? DataKind::operations : DataKind::statistics, day};
}

bool OpenDataFolder(const fs::path& folder, DataFolder& result, std::string& problem) {
    result = DataFolder();
    std::error_code ec;
    if (!fs::is_directory(SystemPath(folder), ec)) {
        problem = fs::exists(SystemPath(folder), ec) ? "not a directory" : "no such directory";
        return false;
    }
    // A host folder (Data/MONDAT), a folder that holds a collected MONDAT, or the MONDAT itself.
    const fs::path hostData = folder / "Data" / "MONDAT";
    const bool host = fs::is_directory(SystemPath(hostData), ec);
    // Data/MONDAT is preferred over MONDAT, which is preferred over the folder itself.
    result.dataDir = host ? hostData : fs::is_directory(SystemPath(folder / "MONDAT"), ec) ? folder / "MONDAT" : folder;
    if (host && fs::is_regular_file(SystemPath(folder / "Config" / "MonitorConfig.xml"), ec))
        result.configFile = folder / "Config" / "MonitorConfig.xml";
    // A bare MONDAT folder is named after the folder it was collected in (term7/MONDAT,
    // term7/Data/MONDAT: "term7").
    fs::path whole = folder;
    // A trailing separator leaves an empty filename, so the parent is used: "term7/" is named
    // term7.
    if (whole.filename().empty()) whole = whole.parent_path();
    const auto named = [](const fs::path& path, const char* name) {
        std::string text = Utf8(path.filename());
        for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return text == name;
    };
    // ".", "..", or a MONDAT given directly need the absolute path to find a name above them.
    if (whole.filename().empty() || whole.filename() == "." || whole.filename() == ".." || named(whole, "MONDAT")) {
        whole = fs::absolute(folder, ec).lexically_normal();
        if (whole.filename().empty()) whole = whole.parent_path();
    }
    // term7/Data/MONDAT steps up twice to term7; the comparison ignores case, so "mondat" and
    // "data" match too.
    if (named(whole, "MONDAT") && whole.has_parent_path()) {
        whole = whole.parent_path();
        if (named(whole, "DATA") && whole.has_parent_path()) whole = whole.parent_path();
    }
    // A root path has no filename and is named by the whole path.
    result.name = Utf8(whole.filename().empty() ? whole : whole.filename());

    std::vector<std::string> names;
    if (!ListNames(result.dataDir, names)) {
        problem = "cannot list " + Utf8(result.dataDir);
        return false;
    }
    for (const std::string& name : names) {
        const std::optional<DataFileName> kind = ClassifyDataFile(name);
        if (!kind) continue;
        // Links are not followed: a collected folder holds files, nothing that points elsewhere.
        const fs::path path = result.dataDir / PathFromUtf8(name);
        // An entry whose status cannot be read is skipped as well.
        if (!fs::is_regular_file(fs::symlink_status(SystemPath(path), ec))) continue;
        result.files.push_back({path, name, *kind});
    }
    if (result.files.empty()) {
        problem = "no data files (DATA<n>, DATB<n>, DATC) in " + Utf8(result.dataDir);
        return false;
    }
    // Files are sorted by day, with DATC (day -1) first. On the same day statistics come before
    // the operation log, for example DATB12, DATA12, DATB13.
    std::sort(result.files.begin(), result.files.end(), [](const DataFile& a, const DataFile& b) {
        const std::int64_t dayA = a.kind.day.value_or(-1), dayB = b.kind.day.value_or(-1);
        if (dayA != dayB) return dayA < dayB;
        const bool logA = a.kind.kind == DataKind::operations, logB = b.kind.kind == DataKind::operations;
        if (logA != logB) return logB;
        return a.name < b.name;
    });
    return true;
}

bool PlainContent(const std::string& bytes, std::string& plain, std::string& problem) {
    switch (ContainerShapeOf(bytes.data(), bytes.size())) {
        case ContainerShape::plain:
            plain = bytes;
            return true;
        case ContainerShape::container:
            if (UnscrambleBytes(bytes.data(), bytes.size(), plain)) return true;
            problem = "the container could not be unscrambled";
            return false;
        case ContainerShape::damaged:
            break;
    }
    // Only the damaged shape reaches this point.
    problem = "damaged container (its length or size is wrong)";
    return false;
}

bool ReadPlainFile(const fs::path& path, std::string& plain, std::string& problem) {
    std::ifstream in(SystemPath(path), std::ios::binary);
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(SystemPath(path), ec);
    // A failure to open and a failure to get the size are reported alike.
    if (!in || ec) {
        problem = "cannot be read";
        return false;
    }
    // Read straight into `plain` (its room is reused from file to file): most files are plain.
    plain.resize(static_cast<size_t>(size));
    in.read(plain.data(), static_cast<std::streamsize>(plain.size()));
    // gcount trims the string if the file shrank after its size was taken.
    plain.resize(static_cast<size_t>(in.gcount()));
    if (in.bad()) {
        problem = "cannot be read";
        return false;
    }
    // A plain file is already in place; only a container is moved out and unscrambled back into
    // plain.
    if (ContainerShapeOf(plain.data(), plain.size()) == ContainerShape::plain) return true;
    const std::string bytes = std::move(plain);
    plain.clear();
    return PlainContent(bytes, plain, problem);
}
