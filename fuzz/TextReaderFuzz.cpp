// The line reader against the model of its rules: every line, read in place or copied, every TextPos and Eof
// from the start of the file, only the lines that hold a mark, and again after SeekText to chosen offsets. A
// filler line can push the fuzzed bytes across the reader's 64 KiB buffer, so that refills fall inside lines,
// CR LF pairs and Ctrl-Z tails.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "LineModel.h"
#include "store/TextReader.h"

namespace {

constexpr std::size_t ReaderBuffer = 1 << 16;

// Reads up to count lines from both and compares them line by line, with the positions after each; the
// reader gives every other line in place where it can.
void CompareLines(TTextReader& reader, TLineModel& model, int count) {
    std::string line;
    std::int64_t previous = reader.TextPos();
    for (int i = 0; i < count; ++i) {
        FUZZ_CHECK(reader.Eof() == model.Eof());
        if (model.Eof()) return;
        std::string_view text;
        if (i % 2 == 0) {
            reader.ReadLine(line);
            text = line;
        } else if (!reader.ReadLineInPlace(text)) {
            reader.ReadLine(line);
            text = line;
        }
        FUZZ_CHECK(text == model.ReadLine());
        FUZZ_CHECK(reader.TextPos() == static_cast<std::int64_t>(model.Pos()));
        FUZZ_CHECK(reader.TextPos() > previous);
        previous = reader.TextPos();
    }
}

// Skipping the lines without the mark leaves the lines of a full reading whose bytes hold the mark or
// Ctrl-Z, each with its position.
void CompareSkipping(TTextReader& reader, const std::string& bytes, char mark) {
    reader.SeekText(0);
    TLineModel model(bytes, 0);
    std::string line;
    for (;;) {
        reader.SkipLinesWithout(mark);
        std::string expected;
        bool found = false;
        while (!found && !model.Eof()) {
            std::size_t start = model.Pos();
            expected = model.ReadLine();
            std::string_view raw(bytes.data() + start, model.Pos() - start);
            found = raw.find(mark) != std::string_view::npos || raw.find(CtrlZ) != std::string_view::npos;
        }
        FUZZ_CHECK(reader.Eof() == !found);
        if (!found) return;
        reader.ReadLine(line);
        FUZZ_CHECK(line == expected);
        FUZZ_CHECK(reader.TextPos() == static_cast<std::int64_t>(model.Pos()));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string document = PrivateFile("text.dta");
    FuzzedDataProvider input(data, size);
    bool straddle = input.ConsumeIntegral<std::uint8_t>() < 32;  // one input in eight: 64 KiB to read
    auto shift = input.ConsumeIntegral<std::uint16_t>();
    char mark = input.ConsumeBool() ? '#' : input.ConsumeIntegral<char>();
    std::vector<std::uint32_t> seeks(input.ConsumeIntegralInRange(0, 4));
    for (std::uint32_t& seek : seeks) seek = input.ConsumeIntegral<std::uint32_t>();
    std::string bytes = input.ConsumeRemainingBytesAsString();
    if (straddle) bytes.insert(0, ReaderBuffer - shift % (bytes.size() + 1), 'f');
    WriteFile(document, bytes);

    TTextReader reader(document);
    FUZZ_CHECK(reader.ReadChar() == (bytes.empty() ? CtrlZ : bytes[0]));
    reader.SeekText(0);
    TLineModel whole(bytes, 0);
    CompareLines(reader, whole, INT32_MAX);
    FUZZ_CHECK(reader.Eof());
    CompareSkipping(reader, bytes, mark);

    for (std::uint32_t seek : seeks) {
        std::size_t offset = seek % (bytes.size() + 3);
        reader.SeekText(offset);
        FUZZ_CHECK(reader.TextPos() == static_cast<std::int64_t>(offset));
        if (seek & 1 && offset < bytes.size()) {  // a line may as well start with a byte taken alone
            FUZZ_CHECK(reader.ReadChar() == bytes[offset]);
            ++offset;
        }
        TLineModel model(bytes, offset);
        CompareLines(reader, model, 3);
    }
    return 0;
}
