#include "store/DocumentLines.h"

#include "store/LineText.h"
#include "store/PageIndex.h"

TDocumentLines::TDocumentLines(const std::string& dataPath, std::size_t maxLength)
    : encoded_(DataFileEncoded(dataPath)), maxLength_(maxLength), reader_(dataPath) {}

bool TDocumentLines::Next(TDocumentLine& line) {
    if (reader_.Eof()) return false;
    line.Length = ReadLineText(reader_, encoded_, line.Text, maxLength_);
    line.Number = ++number_;
    TPageName name;
    line.IsHeader = HeaderName(line.Text, name);
    if (line.IsHeader) {
        page_ = name;
        inPage_ = true;
    }
    line.InPage = inPage_ && !line.IsHeader;
    line.Page = page_;
    return true;
}
