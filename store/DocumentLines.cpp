#include "store/DocumentLines.h"

#include "store/Kodol.h"
#include "store/LineText.h"
#include "store/PageIndex.h"

TDocumentLines::TDocumentLines(const std::string& dataPath, std::size_t maxLength)
    : encoded_(DataFileEncoded(dataPath)), maxLength_(maxLength), reader_(dataPath) {}

TDocumentLines::TDocumentLines(TInMemory document, std::size_t maxLength)
    : encoded_(!BeginsPlain(document.Bytes)), maxLength_(maxLength), reader_(document) {}

bool TDocumentLines::Next(TDocumentLine& line) {
    if (reader_.Eof()) return false;
    line.Number = ++number_;
    // Most lines lie whole in the reader's buffer and are taken there, without a copy; any other is read
    // cut, so that memory never depends on the length of a line.
    std::string_view stored;
    if (reader_.ReadLineInPlace(stored)) {
        if (encoded_) {
            DecodeLine(stored, line.Buffer);
            stored = line.Buffer;
        }
        line.Length = stored.size();
        line.Text = stored.substr(0, maxLength_);
    } else {
        line.Length = ReadLineText(reader_, encoded_, line.Buffer, maxLength_);
        line.Text = line.Buffer;
    }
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
