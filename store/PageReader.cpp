/*
 * Reads a page by seeking to its first body line and collecting lines until the next header or the
 * end of the data.
 */
#include "store/PageReader.h"

#include "store/LineText.h"
#include "store/PageHeader.h"
#include "store/PageIndex.h"
#include "store/TextReader.h"

namespace {

void ReadFrom(TTextReader& DataFile, std::int32_t offset, bool Encoded, std::vector<TLine>& PageLines,
              std::string& CurrentLine) {
    DataFile.SeekText(offset);
    // The caller's string may still hold a header from an earlier read, which would end the loop
    // before its first line. Afterwards it holds the header that ended the page, or the last line
    // read.
    CurrentLine.clear();
    while (!DataFile.Eof() && !IsHeader(CurrentLine)) {
        ReadLineText(DataFile, Encoded, CurrentLine, TLine::MaxLength);
        if (!IsHeader(CurrentLine)) PageLines.emplace_back(CurrentLine);
    }
}

}  // namespace

void ReadPageLines(const std::string& dataPath, std::int32_t offset, bool Encoded,
                   std::vector<TLine>& PageLines, std::string& CurrentLine) {
    TTextReader DataFile(dataPath);
    ReadFrom(DataFile, offset, Encoded, PageLines, CurrentLine);
}

bool ReadPageLines(const std::string& dataPath, const TFileVersion& expected, std::int32_t offset,
                   bool Encoded, std::vector<TLine>& PageLines, std::string& CurrentLine) {
    TTextReader DataFile(dataPath);
    // The version is asked of the file already opened, before PageLines or CurrentLine is touched.
    if (DataFile.Version() != expected) return false;
    ReadFrom(DataFile, offset, Encoded, PageLines, CurrentLine);
    return true;
}
