#include "store/DocumentLines.h"

#include "store/Kodol.h"
#include "store/PageIndex.h"

TDocumentLines::TDocumentLines(const std::string& dataPath)
    : encoded_(DataFileEncoded(dataPath)), reader_(dataPath) {}

bool TDocumentLines::Next(TDocumentLine& line) {
    if (reader_.Eof()) return false;
    line.Stored = reader_.ReadLineView(spill_);
    line.Number = ++number_;
    if (encoded_) DecodeLine(line.Stored, line.Decoded);
    line.Text = encoded_ ? line.Decoded : line.Stored;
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
