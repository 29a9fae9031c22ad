/*
 * Generates the large documents from a seed and finds them again by directory name.
 * PreparedDocument returns at once when the file is there; otherwise WriteDocument builds a
 * vocabulary, draws a pool of ready lines from it, and writes page after page, each a fresh header
 * followed by lines picked from the pool, until the page count or size is reached. The choices
 * come from two seeded generators, so adding, removing or reordering a draw can change all the
 * text after it.
 */
#include "bench/DocumentGenerator.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/Encoder.h"

namespace {

namespace fs = std::filesystem;

// Bump when the generated text changes, so that documents of an older generator are not reused.
constexpr int GeneratorVersion = 1;

// splitmix64: the same numbers on every platform, unlike the standard distributions.
class TRandom {
public:
    explicit TRandom(std::uint64_t seed) : state_(seed) {}

    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // n must not be 0, which would divide by zero. Even n = 1 uses up one number, so the sequence
    // moves on with every call.
    std::size_t Below(std::size_t n) { return static_cast<std::size_t>(Next() % n); }
    std::size_t Between(std::size_t low, std::size_t high) { return low + Below(high - low + 1); }
    bool Chance(int percent) { return Below(100) < static_cast<std::size_t>(percent); }
    // Small indexes far more often than large ones, as word frequencies go.
    std::size_t Skewed(std::size_t n) { return Below(n) * Below(n) / n; }

private:
    std::uint64_t state_;
};

// Code page 852 letters; none of them is a code byte of the encoder.
constexpr std::array<std::string_view, 14> Vowels = {"a",    "e",    "i",    "o",    "u",    "a",    "e",
                                                     "\xA0", "\x82", "\xA1", "\xA2", "\x94", "\x8B", "\x81"};
constexpr std::array<std::string_view, 24> Onsets = {"",  "",  "b",  "c",  "d",  "f",  "g",  "h",
                                                     "j", "k", "l",  "m",  "n",  "p",  "r",  "s",
                                                     "t", "v", "sz", "cs", "gy", "ny", "zs", "ty"};
constexpr std::array<std::string_view, 12> Codas = {"", "", "", "", "l", "n", "s", "t", "k", "r", "z", "gy"};
constexpr std::array<std::string_view, 24> CommonWords = {
    "a",  "az",  "\x82s",   "hogy",         "nem",     "is",     "egy",  "meg",
    "de", "van", "volt",    "csak",         "m\xA0r",  "m\x82g", "mint", "ki",
    "el", "fel", "szerint", "k\x94z\x94tt", "ut\xA0n", "ez",     "azt",  "olyan"};
constexpr std::array<std::string_view, 16> NamePrefixes = {"SZO", "TAR", "FEJ", "LAP", "KOT", "HIV",
                                                           "REJ", "ABC", "KER", "MUT", "JEL", "TOR",
                                                           "SZI", "HOS", "ELO", "UJK"};

// Needs n >= 0. The loop runs once even for 0, which gives "0"; 36 gives "10".
std::string Base36(std::int64_t n) {
    std::string digits;
    do {
        digits.insert(digits.begin(), "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[n % 36]);
        n /= 36;
    } while (n > 0);
    return digits;
}

// Page 1 is "TAR0", 16 is "SZO1" and 17 is "TAR1". The remainder picks the prefix and the quotient
// the number, so two pages never share a name.
std::string PageName(std::int64_t page) {
    return page == 0 ? "START" : std::string(NamePrefixes[page % 16]) + Base36(page / 16);
}

std::vector<std::string> MakeVocabulary(TRandom& random) {
    // The common words go first because Skewed favours small indexes: draws of 3000 and 3000 from
    // 6000 give index 1500.
    std::vector<std::string> words(CommonWords.begin(), CommonWords.end());
    while (words.size() < 6000) {
        std::string word;
        // One to four syllables. The vowel is never empty, so no word is either, and Capitalized
        // may look at word[0].
        for (std::size_t s = random.Between(1, 4); s > 0; --s) {
            word += Onsets[random.Below(Onsets.size())];
            word += Vowels[random.Below(Vowels.size())];
            word += Codas[random.Below(Codas.size())];
        }
        words.push_back(word);
    }
    return words;
}

// Lines of every kind the documents hold, made from one vocabulary.
class TProse {
public:
    // At least one page, since Link draws a target below pages_. The vocabulary uses up the first
    // numbers of the same generator that later makes the lines.
    TProse(std::uint64_t seed, std::int64_t pages) : random_(seed), pages_(std::max<std::int64_t>(pages, 1)) {
        words_ = MakeVocabulary(random_);
    }

    std::string Line() {
        std::size_t kind = random_.Below(100);
        if (kind < 62) return Prose(random_.Between(50, 78));
        if (kind < 74) return "";
        if (kind < 82) return Menu();
        if (kind < 88) return TableRow();
        if (kind < 93) return Frame();
        if (kind < 99) return " ^G" + Prose(random_.Between(30, 75));
        return Prose(random_.Between(280, 700));
    }

    std::string Title() {
        std::string title = Capitalized(Word());
        for (std::size_t n = random_.Between(0, 4); n > 0; --n) title.append(" ").append(Word());
        return title;
    }

private:
    std::string Word() { return words_[random_.Skewed(words_.size())]; }

    std::string Capitalized(std::string word) {
        if (word[0] == '\xA0')
            word[0] = '\xB5';  // "á" to "Á"
        else if (word[0] == '\x82')
            word[0] = '\x90';  // "é" to "É"
        else if (word[0] >= 'a' && word[0] <= 'z')
            word[0] = static_cast<char>(word[0] - 'a' + 'A');
        return word;
    }

    std::string Link() {
        std::string link = std::string("{").append(Word());
        for (std::size_t n = random_.Between(0, 2); n > 0; --n) link.append(" ").append(Word());
        // Every target is one of the first pages_ names. With a page count these are exactly the
        // pages written; with a size, pages_ is an estimate.
        return link.append("\\")
            .append(PageName(random_.Below(static_cast<std::size_t>(pages_))))
            .append("}");
    }

    // Sentences of words to about width visible characters, now and then a link or a coloured word.
    std::string Prose(std::size_t width) {
        std::string line = random_.Chance(50) ? " ^G" : "";
        // Counts the drawn word and one space, not colour codes or punctuation. Where a link takes
        // the word's place, the word's length still counts, so the line may come out longer or
        // shorter than width.
        std::size_t visible = 0;
        bool sentenceStart = random_.Chance(30);
        while (visible < width) {
            std::string word = sentenceStart ? Capitalized(Word()) : Word();
            sentenceStart = false;
            if (random_.Chance(3)) {
                line += Link();
            } else if (random_.Chance(3)) {
                line += "^K" + word + "^G";
            } else {
                line += word;
            }
            visible += word.size() + 1;
            if (random_.Chance(8)) {
                line += random_.Chance(60) ? ". " : ", ";
                sentenceStart = line.ends_with(". ");
            } else {
                line += ' ';
            }
        }
        // Each round ends in a space, and the last one is dropped here. The width must be above 0
        // so that there is one; the callers ask for 20 or more.
        line.pop_back();
        return line;
    }

    std::string Menu() {
        std::string line = "  ^K\xAF ^G" + Link();
        if (random_.Chance(50)) line += std::string(random_.Between(4, 20), ' ') + "^K\xAF ^G" + Link();
        return line;
    }

    std::string TableRow() {
        std::string key = Capitalized(Word());
        // Pads and never cuts: the longest made word has 4 syllables of 5 bytes, 20 in all, so the
        // second column starts at the same place in every row.
        key.resize(std::max<std::size_t>(key.size(), 22), ' ');
        return " ^K" + key + "^G" + Prose(random_.Between(20, 50));
    }

    std::string Frame() {
        switch (random_.Below(4)) {
            case 0:
                return "^I\xDA" + std::string(74, '\xC4') + "\xBF";
            case 1:
                return "^I\xB3^N  " + Title() + std::string(random_.Between(5, 40), ' ') + "^I\xB3";
            case 2:
                return "^I\xC0" + std::string(74, '\xC4') + "\xD9";
            default:
                return "^H" + std::string(78, '\xB0');
        }
    }

    TRandom random_;
    std::int64_t pages_;
    std::vector<std::string> words_;
};

// The stored document: each line plain with CR LF, or encoded with LF; both in large writes.
class TDocumentFile {
public:
    TDocumentFile(const fs::path& file, bool encoded)
        : file_(std::fopen(file.c_str(), "wb")), encoded_(encoded) {
        if (!file_) throw std::runtime_error("cannot write " + file.string());
    }
    ~TDocumentFile() {
        // Reached with an open file only when Close has not run, as after an exception; what is
        // still in the buffer is then not written.
        if (file_) std::fclose(file_);
    }

    void Line(std::string_view plain, std::string_view stored) {
        // As the encoder does: a first byte "#" would make the reader take the file as plain.
        if (written_ == 0 && encoded_ && stored.starts_with('#')) append("\r");
        append(encoded_ ? stored : plain);
        append("\r\n");
    }
    bool Encoded() const { return encoded_; }
    std::int64_t Written() const { return written_; }
    // A failed fwrite leaves the error mark that ferror finds here, and fclose reports the last
    // delayed writes. file_ is null before the throw, so the destructor does not close it twice.
    void Close() {
        flush();
        bool failed = std::ferror(file_) != 0;
        failed |= std::fclose(std::exchange(file_, nullptr)) != 0;
        if (failed) throw std::runtime_error("cannot write the document");
    }

private:
    void append(std::string_view bytes) {
        buffer_ += bytes;
        written_ += static_cast<std::int64_t>(bytes.size());
        if (buffer_.size() >= (1 << 20)) flush();
    }
    void flush() {
        std::fwrite(buffer_.data(), 1, buffer_.size(), file_);
        buffer_.clear();
    }

    std::FILE* file_;
    bool encoded_;
    std::string buffer_;
    std::int64_t written_ = 0;
};

// Body lines are drawn from a pool, each encoded once: the encoder is far slower than the disk.
struct TLinePool {
    TLinePool(TProse& prose, bool encoded) {
        // Plain[i] and Stored[i] are the same line. The draws do not depend on encoded, so the
        // same seed and page count give both kinds the same pool; for a plain document Stored
        // holds empty strings.
        for (int i = 0; i < 16384; ++i) {
            Plain.push_back(prose.Line());
            Stored.push_back(encoded ? EncodeLine(Plain.back()) : std::string());
        }
    }
    std::vector<std::string> Plain;
    std::vector<std::string> Stored;
};

std::size_t BodyLines(TRandom& random, bool shortPages) {
    if (shortPages) return random.Between(1, 3);
    std::size_t kind = random.Below(100);
    if (kind < 60) return random.Between(4, 30);
    if (kind < 92) return random.Between(30, 150);
    if (kind < 99) return random.Between(150, 600);
    return random.Between(600, 2500);
}

void WritePage(TDocumentFile& file, std::int64_t page, TProse& prose, const TLinePool& pool, TRandom& random,
               bool shortPages) {
    std::string header = std::string("#").append(PageName(page)).append(" ").append(prose.Title());
    file.Line(header, file.Encoded() ? EncodeLine(header) : std::string());
    for (std::size_t n = BodyLines(random, shortPages); n > 0; --n) {
        std::size_t line = random.Below(pool.Plain.size());
        file.Line(pool.Plain[line], pool.Stored[line]);
    }
}

bool Done(const TDocumentShape& shape, std::int64_t pages, std::int64_t bytes) {
    // A page count wins over a size. Asked before each page, so a document ends with a whole page;
    // with both at 0 it stays empty.
    return shape.Pages > 0 ? pages >= shape.Pages : bytes >= shape.Bytes;
}

std::string DirectoryName(const TDocumentShape& shape) {
    // For example "encoded-536870912bytes-seed1-v1" or "plain-10pages-seed1-v1". Everything that
    // shapes the bytes has to be in the name, or a document of another shape would be reused.
    std::string size =
        shape.Pages > 0 ? std::to_string(shape.Pages) + "pages" : std::to_string(shape.Bytes) + "bytes";
    return std::string(shape.Encoded ? "encoded-" : "plain-") + size + "-seed" + std::to_string(shape.Seed) +
           "-v" + std::to_string(GeneratorVersion);
}

}  // namespace

void WriteDocument(const TDocumentShape& shape, const fs::path& file) {
    // 512 MiB / 6000 gives 89478 pages, used just as the range of link targets.
    std::int64_t expectedPages =
        shape.Pages > 0 ? shape.Pages : std::max<std::int64_t>(shape.Bytes / 6000, 1);
    TProse prose(shape.Seed, expectedPages);
    TLinePool pool(prose, shape.Encoded);
    TRandom random(shape.Seed ^ 0x5EED);
    fs::path unfinished = file;
    unfinished += ".tmp";
    TDocumentFile document(unfinished, shape.Encoded);
    for (std::int64_t page = 0; !Done(shape, page, document.Written()); ++page)
        WritePage(document, page, prose, pool, random, shape.Pages > 0);
    // Closing first raises a write error while the file still has its temporary name.
    // PreparedDocument looks just for the final name, so a document cut short is written anew by
    // the next run.
    document.Close();
    fs::rename(unfinished, file);
}

fs::path PreparedDocument(const fs::path& root, const TDocumentShape& shape) {
    fs::path directory = root / DirectoryName(shape);
    if (fs::exists(directory / "text.dta")) return directory;
    fs::create_directories(directory);
    WriteDocument(shape, directory / "text.dta");
    return directory;
}
