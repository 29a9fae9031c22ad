#include "store/PageReader.h"

#include "store/Kodol.h"
#include "store/PageHeader.h"
#include "store/TextReader.h"

void ReadPageLines(const std::string& dataPath, std::int32_t offset, bool Encoded,
                   std::vector<TLine>& PageLines, std::string& CurrentLine) {
    TTextReader DataFile(dataPath);
    DataFile.SeekText(offset);
    CurrentLine.clear();
    while (!DataFile.Eof() && !IsHeader(CurrentLine)) {
        DataFile.ReadLine(CurrentLine);
        if (Encoded) CurrentLine = DecodeLine(CurrentLine, TLine::MaxLength);
        if (!IsHeader(CurrentLine)) PageLines.emplace_back(CurrentLine);
    }
}
