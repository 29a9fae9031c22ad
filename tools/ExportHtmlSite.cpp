#include "tools/ExportHtmlSite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "store/DocumentLines.h"
#include "store/IoError.h"
#include "store/PageIndex.h"
#include "store/PendingFile.h"
#include "tools/ToolFiles.h"

namespace {

namespace fs = std::filesystem;

// A folder that takes the place of target only when complete: it is written as a hidden temporary folder
// beside target, which is removed again unless committed.
class TSiteFolder {
public:
    explicit TSiteFolder(const std::string& target) : target_(target) {
        if (!target_.has_filename()) target_ = target_.parent_path();
        refuseForeignTarget();
        std::string pattern = TemporaryPatternFor(target_.string());
        if (::mkdtemp(pattern.data()) == nullptr) fail(SystemReason());
        if (::chmod(pattern.c_str(), UmaskedMode(0777)) != 0) {
            std::string reason = SystemReason();
            ::rmdir(pattern.c_str());
            fail(reason);
        }
        temporary_ = pattern;
    }
    ~TSiteFolder() {
        std::error_code ignored;
        if (!temporary_.empty()) fs::remove_all(temporary_, ignored);
    }
    TSiteFolder(const TSiteFolder&) = delete;
    TSiteFolder& operator=(const TSiteFolder&) = delete;

    const fs::path& Path() const { return temporary_; }

    // An earlier site is swapped out in one step where the file system can, else moved aside first; it is
    // removed afterwards, in the temporary folder's place.
    void Commit() {
        std::error_code error;
        if (!fs::exists(target_, error)) {
            rename(temporary_, target_);
            temporary_.clear();
            return;
        }
        if (::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE) != 0) {
            if (errno != EINVAL && errno != ENOSYS) fail(SystemReason());
            fs::path aside = temporary_.string() + ".old";
            rename(target_, aside);
            if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
                std::string reason = SystemReason();
                std::rename(aside.c_str(), target_.c_str());
                fail(reason);
            }
            temporary_ = aside;
        }
    }

private:
    // Only a missing or empty folder, or one an export wrote, is replaced: anything else is someone's work.
    void refuseForeignTarget() const {
        std::error_code error;
        fs::file_status status = fs::symlink_status(target_, error);
        if (!fs::exists(status)) return;
        if (!fs::is_directory(status)) fail("it is not a folder");
        bool empty = fs::is_empty(target_, error);
        bool exported =
            fs::exists(target_ / HtmlStyleSheetName, error) && fs::exists(target_ / HtmlIndexName, error);
        if (!empty && !exported) fail("a folder that is neither empty nor an earlier export");
    }

    void rename(const fs::path& from, const fs::path& to) const {
        if (std::rename(from.c_str(), to.c_str()) != 0) fail(SystemReason());
    }

    [[noreturn]] void fail(const std::string& reason) const {
        throw TFileError("cannot write " + target_.string() + ": " + reason);
    }

    fs::path target_;
    fs::path temporary_;
};

// One file of the site, written through the C library's buffer.
class TSiteFile {
public:
    explicit TSiteFile(fs::path path) : path_(std::move(path)), file_(std::fopen(path_.c_str(), "wb")) {
        if (!file_) fail();
        std::setvbuf(file_.get(), nullptr, _IOFBF, 1 << 16);
    }
    void Write(std::string_view bytes) {
        if (std::fwrite(bytes.data(), 1, bytes.size(), file_.get()) != bytes.size()) fail();
    }
    void Close() {
        if (std::fclose(file_.release()) != 0) fail();
    }

private:
    [[noreturn]] void fail() const {
        throw TFileError("cannot write " + path_.string() + ": " + SystemReason());
    }

    struct TClose {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    fs::path path_;
    std::unique_ptr<std::FILE, TClose> file_;
};

void WriteSiteFile(const fs::path& path, std::string_view bytes) {
    TSiteFile file(path);
    file.Write(bytes);
    file.Close();
}

// The pages in file order, each one written while its lines are read: only the first page of each name,
// the one the reader finds, is written, and memory holds one line at a time.
std::size_t WritePages(const std::string& document, const fs::path& folder, const THtmlSitePages& pages,
                       const THtmlOptions& options) {
    TDocumentLines lines(document);
    TDocumentLine line;
    std::optional<TSiteFile> page;
    std::string html;
    int header = -1;
    std::size_t written = 0;
    auto endPage = [&] {
        if (!page) return;
        std::string end;
        AppendHtmlPageEnd(end, pages);
        page->Write(end);
        page->Close();
        page.reset();
    };
    while (lines.Next(line)) {
        html.clear();
        if (line.IsHeader) {
            endPage();
            if (pages.Find(line.Page) != ++header) continue;
            page.emplace(folder / pages.FileOf(line.Page));
            AppendHtmlPageStart(html, line.Page);
            ++written;
        } else if (page) {
            AppendHtmlRow(html, line.Kept(), pages, options);
        }
        if (page) page->Write(html);
    }
    endPage();
    return written;
}

// index.html is the start page itself, or the empty screen the reader shows when there is none.
void WriteIndex(const fs::path& folder, const THtmlSitePages& pages) {
    fs::path index = folder / HtmlIndexName;
    if (std::string start = pages.FileOf("START"); !start.empty()) {
        std::error_code error;
        if (!fs::copy_file(folder / start, index, error))
            throw TFileError("cannot write " + index.string() + ": " + error.message());
        return;
    }
    std::string html;
    AppendHtmlPageStart(html, "START");
    AppendHtmlPageEnd(html, pages);
    WriteSiteFile(index, html);
}

}  // namespace

std::size_t ExportHtmlSite(const std::string& document, const std::string& outDir,
                           const THtmlOptions& options) {
    RefuseIrregularFile(document);
    try {
        TFileStamp stamp(document);
        std::vector<TIndexEntry> index;
        ScanPages(index, DataFileEncoded(document), document);
        THtmlSitePages pages(index);
        index = {};
        TSiteFolder site(outDir);
        WriteSiteFile(site.Path() / HtmlStyleSheetName, HtmlStyleSheet());
        std::size_t written = WritePages(document, site.Path(), pages, options);
        WriteIndex(site.Path(), pages);
        stamp.CheckUnchanged();
        site.Commit();
        return written;
    } catch (const EInOutError& error) {
        throw TFileError("cannot read " + document + ": " + error.what());
    }
}
