#include "tools/ExportHtmlSite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "store/DocumentLines.h"
#include "store/IoError.h"
#include "store/PageIndex.h"
#include "store/PendingFile.h"
#include "tools/ToolFiles.h"

namespace {

namespace fs = std::filesystem;

// The longest list of an earlier export that is read: far more than the names of any document's pages.
constexpr std::size_t SiteListLimit = 64 << 20;

// What outDir is when the export starts.
enum class TTarget {
    New,       // missing: the temporary folder takes its place
    Listed,    // an export with its list, or an empty folder (an export of nothing, kept as the user made it)
    Unlisted,  // an export from before exports kept a list
};

// Whether a name from an old list is one an export writes, in the folder itself: a damaged or edited list
// never has anything else removed (a hidden file, a path elsewhere).
bool IsSiteFileName(std::string_view name) {
    return !name.empty() && name.front() != '.' && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos &&
           (name == HtmlStyleSheetName || name.ends_with(".html"));
}

bool IsRegularIn(int folder, const std::string& name) {
    struct stat info;
    return ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode);
}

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

void WriteList(const fs::path& path, const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text.append(name).append("\n");
    WriteSiteFile(path, text);
}

// The pages in file order, each one written while its lines are read: only the first page of each name,
// the one the reader finds, is written, and memory holds one line at a time. Each file's name is added to
// written.
std::size_t WritePages(const std::string& document, const fs::path& folder, const THtmlSitePages& pages,
                       const THtmlOptions& options, std::vector<std::string>& written) {
    TDocumentLines lines(document);
    TDocumentLine line;
    std::optional<TSiteFile> page;
    std::string html;
    int header = -1;
    std::size_t count = 0;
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
            written.push_back(pages.FileOf(line.Page));
            page.emplace(folder / written.back());
            AppendHtmlPageStart(html, line.Page);
            ++count;
        } else if (page) {
            AppendHtmlRow(html, line.Kept(), pages, options);
        }
        if (page) page->Write(html);
    }
    endPage();
    return count;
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

struct THtmlSiteExport::TState {
    std::string Document;
    THtmlOptions Options;
    std::optional<TFileStamp> Stamp;
    std::optional<THtmlSitePages> Pages;
    std::string Shown;  // outDir as given, for messages
    fs::path Folder;    // outDir; an existing folder by its full path, so that "." has a place beside it
    TTarget Target = TTarget::New;
    int FolderFd = -1;  // an earlier export's folder, opened once it is checked
    std::vector<std::string> OldList;
    std::optional<TPendingFolder> Pending;  // the site being written, beside Folder
    fs::path Temporary;                     // its name
    std::vector<std::string> Written;       // the names of the site's files, the list's own not among them

    ~TState() {
        if (FolderFd >= 0) ::close(FolderFd);
    }

    [[noreturn]] void Fail(const std::string& reason) const {
        throw TFileError("cannot write " + Shown + ": " + reason);
    }
    [[noreturn]] void FailIn(const std::string& name, const std::string& reason) const {
        throw TFileError("cannot write " + Shown + "/" + name + ": " + reason);
    }

    // Only a missing or empty folder, or one an export wrote, is written to: anything else is someone's work.
    void Check(const std::string& outDir) {
        fs::path folder = outDir;
        while (!folder.has_filename() && folder.has_relative_path()) folder = folder.parent_path();
        Shown = folder.string();
        Folder = folder;
        std::error_code error;
        fs::file_status status = fs::symlink_status(folder, error);
        if (!fs::exists(status)) return;
        if (fs::is_symlink(status)) Fail("a symbolic link, not a folder; name the folder it leads to");
        if (!fs::is_directory(status)) Fail("it is not a folder");
        if (fs::path full = fs::canonical(folder, error); !error) Folder = full;
        FolderFd = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (FolderFd < 0) Fail(SystemReason());
        // An empty folder is written into rather than replaced, so that its permissions, owner and place
        // (the root of a mount) stay the user's.
        if (fs::is_empty(Folder, error) && !error) {
            Target = TTarget::Listed;
            return;
        }
        std::string list(HtmlSiteListName);
        if (IsRegularIn(FolderFd, list)) {
            Target = TTarget::Listed;
            std::string text = ReadWholeFile((Folder / list).string(), SiteListLimit);
            for (std::size_t at = 0, end; at < text.size(); at = end + 1) {
                end = std::min(text.find('\n', at), text.size());
                std::string_view name(text.data() + at, end - at);
                if (IsSiteFileName(name)) OldList.emplace_back(name);
            }
        } else if (IsRegularIn(FolderFd, std::string(HtmlStyleSheetName)) &&
                   IsRegularIn(FolderFd, std::string(HtmlIndexName))) {
            Target = TTarget::Unlisted;
        } else {
            Fail("a folder that is neither empty nor an earlier export");
        }
    }

    // Moves a file of the temporary folder into the earlier export, replacing what has its name there.
    void MoveIn(const std::string& name) const {
        if (::renameat(AT_FDCWD, (Temporary / name).c_str(), FolderFd, name.c_str()) != 0)
            FailIn(name, SystemReason());
    }

    // Writes the new site into the earlier export. First the list names both sites' files, so that what a
    // failure leaves is still listed; a folder where the site has a file is refused before anything moves.
    void MergeIntoFolder() {
        std::string list(HtmlSiteListName);
        std::unordered_set<std::string> written(Written.begin(), Written.end());
        written.insert(list);
        for (const std::string& name : written) {
            struct stat info;
            if (::fstatat(FolderFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode))
                FailIn(name, "a folder, where the site has a file");
        }
        std::vector<std::string> both = Written, stale;
        for (const std::string& name : OldList)
            if (!written.contains(name)) stale.push_back(name);
        both.insert(both.end(), stale.begin(), stale.end());
        WriteList(Temporary / list, both);
        MoveIn(list);
        for (const std::string& name : Written) MoveIn(name);
        // A stale name that is no longer a regular file was made by someone else since: it is kept.
        for (const std::string& name : stale) {
            if (IsRegularIn(FolderFd, name) && ::unlinkat(FolderFd, name.c_str(), 0) != 0 && errno != ENOENT)
                throw TFileError("cannot remove " + Shown + "/" + name + ": " + SystemReason());
        }
        WriteList(Temporary / list, Written);
        MoveIn(list);
    }
};

THtmlSiteExport::THtmlSiteExport(const std::string& document, const std::string& outDir,
                                 const THtmlOptions& options)
    : state_(std::make_unique<TState>()) {
    TState& s = *state_;
    s.Document = document;
    s.Options = options;
    RefuseIrregularFile(document);
    try {
        s.Stamp.emplace(document);
        std::vector<TIndexEntry> index;
        ScanPages(index, DataFileEncoded(document), document);
        s.Pages.emplace(index);
    } catch (const EInOutError& error) {
        throw TFileError("cannot read " + document + ": " + Described(error));
    }
    s.Check(outDir);
}

THtmlSiteExport::~THtmlSiteExport() = default;

std::size_t THtmlSiteExport::Write() {
    TState& s = *state_;
    try {
        s.Pending.emplace(s.Folder.string());
    } catch (const EInOutError& error) {
        s.Fail(Described(error));
    }
    s.Temporary = s.Pending->Name();
    try {
        WriteSiteFile(s.Temporary / HtmlStyleSheetName, HtmlStyleSheet());
        s.Written.emplace_back(HtmlStyleSheetName);
        std::size_t pages = WritePages(s.Document, s.Temporary, *s.Pages, s.Options, s.Written);
        WriteIndex(s.Temporary, *s.Pages);
        s.Written.emplace_back(HtmlIndexName);
        return pages;
    } catch (const EInOutError& error) {
        throw TFileError("cannot read " + s.Document + ": " + Described(error));
    }
}

void THtmlSiteExport::Commit() {
    TState& s = *state_;
    try {
        s.Stamp->CheckUnchanged();
    } catch (const EInOutError& error) {
        throw TFileError("cannot read " + s.Document + ": " + Described(error));
    }
    if (s.Target != TTarget::New) {
        s.MergeIntoFolder();
        return;
    }
    WriteList(s.Temporary / HtmlSiteListName, s.Written);
    if (int error = s.Pending->Commit(); error != 0)
        s.Fail(error == ENOTEMPTY || error == EEXIST ? "something was put in it while the site was written"
                                                     : SystemReason(error));
}

bool THtmlSiteExport::Unlisted() const {
    return state_->Target == TTarget::Unlisted;
}

std::size_t ExportHtmlSite(const std::string& document, const std::string& outDir,
                           const THtmlOptions& options) {
    THtmlSiteExport site(document, outDir, options);
    std::size_t pages = site.Write();
    site.Commit();
    return pages;
}
