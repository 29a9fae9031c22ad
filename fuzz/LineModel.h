// The rules by which the reader splits "text.dta" into lines, one byte at a time: LF or CR LF ends a
// line, a lone CR is dropped, Ctrl-Z at the start of a line ends the data, and Ctrl-Z inside a line
// ends its text and skips the rest of the physical line (a second Ctrl-Z there is left to end the data).
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

class TLineModel {
public:
    TLineModel(std::string_view data, std::size_t position) : data_(data), pos_(position) {}

    bool Eof() const { return pos_ >= data_.size() || data_[pos_] == Ctrl; }
    std::size_t Pos() const { return pos_; }

    std::string ReadLine() {
        std::string text;
        while (pos_ < data_.size()) {
            std::size_t plain = std::min(data_.find_first_of(Ends, pos_), data_.size());
            text.append(data_.substr(pos_, plain - pos_));
            pos_ = plain;
            if (pos_ == data_.size()) break;
            char c = data_[pos_++];
            if (c == '\n') break;
            if (c == Ctrl) {
                SkipRest();
                break;
            }
            if (c == '\r' && pos_ < data_.size() && data_[pos_] == '\n') {
                ++pos_;
                break;
            }
            if (c != '\r') text += c;
        }
        return text;
    }

private:
    static constexpr char Ctrl = 26;
    static constexpr std::string_view Ends{"\n\r\x1a", 3};

    void SkipRest() {
        while (pos_ < data_.size() && data_[pos_] != Ctrl)
            if (data_[pos_++] == '\n') return;
    }

    std::string_view data_;
    std::size_t pos_;
};
