// Files and folders being written that must not outlive the program. Each is created under a hidden
// temporary name beside its target (so that the rename stays within one file system), takes the target's
// place only once complete, and is removed on failure, and by a signal that ends the program
// (store/EndingSignals.h), in the reader and in every tool command alike.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <string_view>

// The hidden temporary name of target, ".NAME.XXXXXX" in target's folder, the "XXXXXX" for mkostemp or
// mkdtemp to make it a name no other writer has.
std::string TemporaryPatternFor(const std::string& target);

// The permissions of a new file: 0666 less the umask (0777 less the umask for a folder).
mode_t NewFileMode();
mode_t NewFolderMode();

// A file written under its temporary name, with the given permissions from the moment it exists. Every
// failure raises EInOutError; without Commit the file is removed.
class TPendingFile {
public:
    TPendingFile(const std::string& target, mode_t mode);
    // A file that replaces target keeps its permissions and, where the process may, its owner and group
    // (as "sed -i" does: a user's file replaced by root stays the user's); a new one gets NewFileMode.
    explicit TPendingFile(const std::string& target);
    ~TPendingFile();
    TPendingFile(const TPendingFile&) = delete;
    TPendingFile& operator=(const TPendingFile&) = delete;

    void Write(std::string_view bytes);
    // Syncs and closes the file and renames it over the target.
    void Commit();
    const std::string& Name() const { return name_; }

private:
    void abandon();

    std::string target_;
    std::string name_;  // empty once committed or removed
    int fd_ = -1;
};

// A folder written under its temporary name, with NewFolderMode. Without Commit it is removed with what
// it holds (files only).
class TPendingFolder {
public:
    explicit TPendingFolder(const std::string& target);
    ~TPendingFolder();
    TPendingFolder(const TPendingFolder&) = delete;
    TPendingFolder& operator=(const TPendingFolder&) = delete;

    const std::string& Name() const { return name_; }
    // Renames the folder to the target, which must not exist or be an empty folder. Returns 0, or the
    // system's error number, the folder then left pending.
    int Commit();

private:
    void abandon();

    std::string target_;
    std::string name_;  // empty once committed or removed
};

// The permissions a file that replaces target takes: target's own when it is a regular file, else those
// of a new file.
mode_t ReplacementMode(const std::string& target);

// Removes every pending file and folder. Async-signal-safe: for the handlers of the ending signals.
void RemovePendingFiles();
