// LoadIndex on arbitrary "text.idx" bytes beside a fixed "text.dta": it fails only on an index shorter
// than its size field, takes the entries as they stand when the size field is that of "text.dta" and
// they are not more than its bytes, and builds the index anew otherwise. Then the reader starts on the
// same bytes and loads every page the index names, whatever its offset: each load shows the body lines
// the line rules give from that offset, and each name is found at its first entry.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "LineModel.h"
#include "shell/Unit1.h"
#include "store/IoError.h"
#include "store/PageIndex.h"
#include "vcl/HeadlessHost.h"

namespace {

// Plain, with CR LF and lone CR, a duplicate name, a long name, a long line and a header at the end.
const std::string Document =
    "#START Fuzzed index\r\nfirst {next\\NEXT} line\n\n#NEXT\nx\ry\n#START\nsecond start\n#LONGNAME10\n" +
    std::string(300, 'w') + "\n#LAST";
const auto DataSize = static_cast<std::int32_t>(Document.size());

std::int32_t Int32At(std::string_view bytes, std::size_t at) {
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return static_cast<std::int32_t>(bits);
}

struct TSetUp {
    TDocumentFiles Files = DocumentFilesFor(PrivateFile(DataFileName));
    THeadlessHost Host;
    std::unique_ptr<TForm1> Form;
    std::vector<TIndexEntry> Built;
    std::string BuiltBytes;
};

TSetUp& SetUp() {
    static TSetUp* setUp = [] {
        auto made = new TSetUp;
        WriteFile(made->Files.Data, Document);
        BuildIndex(made->Built, false, made->Files);
        made->BuiltBytes = ReadFile(made->Files.Index);
        made->Form = std::make_unique<TForm1>(made->Host);
        made->Form->Document = made->Files;
        return made;
    }();
    return *setUp;
}

// The entries as the index holds them: at most 8 name bytes, whatever the length byte claims.
std::vector<TIndexEntry> EntriesOf(std::string_view index) {
    std::vector<TIndexEntry> entries;
    for (std::size_t at = 4; at + 16 <= index.size(); at += 16) {
        std::size_t length = std::min<std::size_t>(static_cast<unsigned char>(index[at]), 8);
        entries.push_back({index.substr(at + 1, length), Int32At(index, at + 12)});
    }
    return entries;
}

void CheckLoadIndex(std::string_view index) {
    TSetUp& setUp = SetUp();
    std::vector<TIndexEntry> loaded;
    try {
        LoadIndex(loaded, false, setUp.Files);
    } catch (const EInOutError& e) {
        FUZZ_CHECK(e.ErrorCode == ioReadBeyondEnd && index.size() < 4);
        return;
    }
    FUZZ_CHECK(index.size() >= 4);
    std::size_t count = (index.size() - 4) / 16;
    if (Int32At(index, 0) == DataSize && count <= Document.size()) {
        FUZZ_CHECK(loaded == EntriesOf(index));
    } else {
        FUZZ_CHECK(loaded == setUp.Built);
        FUZZ_CHECK(ReadFile(setUp.Files.Index) == setUp.BuiltBytes);
    }
}

// The body lines from offset up to the next header line, each cut to 255 characters.
std::vector<std::string> PageAt(std::int32_t offset) {
    std::vector<std::string> lines;
    if (offset < 0) return lines;
    TLineModel model(Document, static_cast<std::size_t>(offset));
    while (!model.Eof()) {
        std::string line = model.ReadLine();
        if (line.starts_with('#')) break;
        lines.push_back(line.substr(0, 255));
    }
    return lines;
}

void CheckReader(std::string_view index) {
    TSetUp& setUp = SetUp();
    WriteFile(setUp.Files.Index, index);
    setUp.Host.Errors.clear();
    TForm1& form = *setUp.Form;
    form.Create();
    FUZZ_CHECK(setUp.Host.Errors.size() == (index.size() < 4 ? 1u : 0u));
    for (std::size_t i = 0; i < std::min<std::size_t>(form.PageIndex.size(), 32); ++i) {
        const TIndexEntry& entry = form.PageIndex[i];
        form.LoadPage(entry.Name.str());
        int first = form.PageLookup.Find(entry.Name.str());
        // The form's lookup answers from its table; a fresh one answers its first Find by a search in
        // file order: both give the first entry of that name.
        auto plain = std::find_if(form.PageIndex.begin(), form.PageIndex.end(),
                                  [&](const TIndexEntry& other) { return other.Name == entry.Name; });
        TPageLookup fresh;
        fresh.Attach(form.PageIndex);
        FUZZ_CHECK(first == plain - form.PageIndex.begin() && fresh.Find(entry.Name.str()) == first);
        std::vector<std::string> expected = PageAt(form.PageIndex[first].Offset);
        FUZZ_CHECK(std::vector<std::string>(form.PageLines.begin(), form.PageLines.end()) == expected);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TSetUp& setUp = SetUp();
    std::string index(reinterpret_cast<const char*>(data), size);
    // Inputs with an odd first byte get the right size field, so that most reach the entries.
    if (size >= 5 && data[0] % 2 == 1) {
        index.erase(0, 1);
        for (int i = 0; i < 4; ++i)
            index[i] = static_cast<char>(static_cast<std::uint32_t>(DataSize) >> (8 * i));
    }
    WriteFile(setUp.Files.Index, index);
    CheckLoadIndex(index);
    CheckReader(index);
    return 0;
}
