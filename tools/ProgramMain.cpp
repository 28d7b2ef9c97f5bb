/*
 * Entry points that hand ProgramMain the arguments after the program name, in UTF-8 (converted
 * from the wide command line on Windows), and the parser that takes --code-page out of them.
 */
#include "tools/ProgramMain.h"

#include "platform/TextCodePage.h"
#include "platform/TextConv.h"

#ifdef _WIN32
// Linked with -municode: the C runtime passes the command line as UTF-16.
extern "C" int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> args;
    // Starting at 1 skips the program name; each wide argument becomes narrow text.
    for (int i = 1; i < argc; ++i) args.push_back(WideToNarrow(std::wstring(argv[i])));
    return ProgramMain(args);
}
#else
int main(int argc, char** argv) {
    return ProgramMain(std::vector<std::string>(argv + 1, argv + argc));
}
#endif

std::string TakeCodePageOption(std::vector<std::string>& args) {
    bool taken = false;
    for (size_t i = 0; i < args.size();) {
        if (args[i] != "--code-page") {
            ++i;
            continue;
        }
        if (taken) return "--code-page given twice";
        taken = true;
        // A missing value reads as empty and fails the check below.
        const std::string value = i + 1 < args.size() ? args[i + 1] : std::string();
        // At most five digits keep stoul in range: 99999 is the largest value.
        if (value.empty() || value.size() > 5 || value.find_first_not_of("0123456789") != std::string::npos)
            return "--code-page takes the number of a Windows code page (936, say)";
        const unsigned page = static_cast<unsigned>(std::stoul(value));
        if (page == 0 || !SetTextCodePage(page))
            return "--code-page " + value + ": not a code page this system decodes";
        // The option and its value both go, and i stays put, so the loop goes on with the argument
        // that followed them.
        args.erase(args.begin() + static_cast<std::ptrdiff_t>(i), args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
    }
    return "";
}
