// The tools on text that a Windows machine wrote in its ANSI code page, without a byte-order mark:
// a Chinese terminal's headers, and profile files its system's profile API wrote. The code page is
// given with --code-page, so the test reads the same on every system, whatever its own code page.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "store/Container.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/MonitorTestAccess.h"

namespace fs = std::filesystem;

namespace {

void Write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One text in two code pages: its bytes there, and the text in UTF-8.
struct Encoded {
    const char* codePage;
    std::string bytes;
    std::string utf8;
};
const Encoded kTexts[] = {
    {"936", "\xD3\xB2\xC5\xCC", "硬盘"},
    {"950", "\xA4\xA4\xA4\xE5", "中文"},
};

}  // namespace

// show, export and summary read a system information and a statistics file in the code page.
TEST(ToolsCodePage, DecodersReadProfileTextInTheCodePage) {
    for (const Encoded& text : kTexts) {
        SCOPED_TRACE(text.codePage);
        ScratchHost scratch;
        const fs::path data = scratch.DataDir();
        Write(data / "DATC", "[ROOT]\r\nDiskName=" + text.bytes + "\r\nMacID1=00-11-22-33-44-55\r\n");
        ASSERT_TRUE(ScrambleFile((data / "DATC").string().c_str()));
        Write(data / "DATB4706", "[ROOT]\r\nStatisticsTime=42\r\n[LogOn1]\r\nServerName=" + text.bytes +
                                     "-server\r\nTime=09:30:01\r\nRetryTime=0\r\nIsProxy=false\r\n");

        const std::string tool = Utf8(Tool("monitor-decode"));
        const ChildResult show = RunChild({tool, "show", "--code-page", text.codePage, Utf8(scratch.Dir())});
        EXPECT_EQ(show.exitCode, 0) << show.err;
        for (const std::string& shown : {"DiskName=" + text.utf8, "ServerName=" + text.utf8 + "-server"})
            EXPECT_NE(show.out.find(shown), std::string::npos) << shown << "\n" << show.out;

        const ChildResult exported = RunChild({tool, "--code-page", text.codePage, "export", Utf8(scratch.Dir())});
        EXPECT_EQ(exported.exitCode, 0) << exported.err;
        for (const std::string& shown : {"\"" + text.utf8 + "\"", "\"" + text.utf8 + "-server\""})
            EXPECT_NE(exported.out.find(shown), std::string::npos) << shown << "\n" << exported.out;

        const ChildResult summary = RunChild({tool, "summary", Utf8(scratch.Dir()), "--code-page", text.codePage});
        EXPECT_EQ(summary.exitCode, 0) << summary.err;
        EXPECT_NE(summary.out.find("  " + text.utf8 + "-server\n"), std::string::npos) << summary.out;
    }
}

// monitor-mapping reads the headers in the code page and names each line it cannot decode.
TEST(ToolsCodePage, MappingReadsHeadersInTheCodePage) {
    for (const Encoded& text : kTexts) {
        SCOPED_TRACE(text.codePage);
        ScratchHost scratch;
        const fs::path host = scratch.Dir();
        Write(host / "Config" / "MonitorConfig.xml", "<MonitorConfig/>\n");
        Write(host / "ClientRequest.h", "#define REQID_A 2001 // " + text.bytes +
                                            "\r\n"
                                            "#define REQID_B 2002 // \xFF\r\n");
        Write(host / "LogicHandlerFun.h", "#define CMD_A _T(\"" + text.bytes + "\")\n");
        const ChildResult result = RunChild({Utf8(Tool("monitor-mapping")), "--code-page", text.codePage, Utf8(host)});
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_NE(result.err.find("ClientRequest.h:2: "), std::string::npos) << result.err;
        EXPECT_EQ(result.err.find("ClientRequest.h:1:"), std::string::npos) << result.err;
        const std::string config = ReadAll(host / "Config" / "MonitorConfig.xml");
        for (const std::string& written : {"<Req2001> " + text.utf8 + "</Req2001>", "<" + text.utf8 + ">1<"})
            EXPECT_NE(config.find(written), std::string::npos) << written << "\n" << config;
    }
}
