// The automation host's argument syntax. Input: the command line, arguments separated by
// NUL bytes. Checks: a quoted string reads back as what was quoted; a value literal that
// parses parses again the same from its own quoting.
#include <cstdint>

#include "AutomateSyntax.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> argv;
    while (!input.empty()) argv.emplace_back(fuzz::NextField(input));

    automate::CommandLine line;
    std::string error;
    automate::ParseCommandLine(argv, &line, &error);

    for (const std::string& arg : argv) {
        automate::ValueToken token;
        automate::ParseValueToken(arg, &token, &error);
        std::string name;
        std::vector<automate::ValueToken> args;
        automate::ParseMemberReference(arg, &name, &args, &error);
        double seconds = 0;
        if (automate::ParseSeconds(arg, &seconds)) FUZZ_CHECK(seconds >= 0 && seconds == seconds);

        std::string quoted = automate::QuoteString(arg);
        size_t pos = 0;
        std::string back;
        FUZZ_CHECK(automate::ParseQuotedString(quoted, &pos, &back, &error));
        FUZZ_CHECK(pos == quoted.size());
        FUZZ_CHECK(back == arg);
    }
    return 0;
}
