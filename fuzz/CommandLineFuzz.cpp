// The reader's command line on any arguments (the input split at NUL bytes): one answer each time, a
// usage error always saying what was wrong, and an operand only ever one of the arguments, given whole.
#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "shell/CommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> arguments;
    for (std::size_t start = 0; start <= input.size();) {
        std::size_t end = std::min(input.find('\0', start), input.size());
        arguments.push_back(input.substr(start, end - start));
        start = end + 1;
    }
    TCommandLine line = ParseCommandLine(arguments);
    FUZZ_CHECK((line.Action == TCommandAction::UsageError) == !line.Error.empty());
    if (line.Action != TCommandAction::Read) {
        FUZZ_CHECK(!line.Document && !line.Terminal);
        return 0;
    }
    if (line.Document) {
        FUZZ_CHECK(!line.Document->empty());
        FUZZ_CHECK(std::find(arguments.begin(), arguments.end(), *line.Document) != arguments.end());
    }
    if (line.Terminal)
        FUZZ_CHECK(std::find(arguments.begin(), arguments.end(), "--terminal") != arguments.end());
    return 0;
}
