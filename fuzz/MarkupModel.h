// The markup scan as its rules read, on a copy of the line: the rest R and the visible text V, and
// per step the four tests in order, each looking once at the front of R as the test before left it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// One thing the scan met: a colour code, a link opening, the end of a hidden span or a visible
// character, with what it carries.
struct TMarkupEvent {
    char Kind;  // 'c', 'l', 'h' or 'v'
    int Value;  // the code; the link's Col; whether the span closed; the character
    std::string Text;
    std::string Target;
    friend bool operator==(const TMarkupEvent&, const TMarkupEvent&) = default;
};

struct TMarkupModel {
    std::vector<TMarkupEvent> Events;
    std::string Visible;
};

inline TMarkupModel ScanModel(std::string_view line) {
    constexpr auto npos = std::string::npos;
    TMarkupModel scan;
    std::string R(line);
    auto code = [&] {
        scan.Events.push_back({'c', static_cast<unsigned char>(R[1]), {}, {}});
        R.erase(0, 2);
    };
    while (!R.empty()) {
        if (R.size() >= 2 && R[0] == '^') code();
        if (!R.empty() && R[0] == '{') {
            if (R.find('\\') != npos) {
                R.erase(0, 1);
                std::size_t b = R.find('\\'), c = R.find('}');
                std::string target = c != npos && c > b + 1 ? R.substr(b + 1, c - b - 1) : "";
                scan.Events.push_back(
                    {'l', static_cast<int>(scan.Visible.size()) + 1, R.substr(0, b), target});
            } else if (R.size() >= 2) {
                code();
            }
        }
        if (!R.empty() && R[0] == '\\') {
            std::size_t c = R.find('}');
            scan.Events.push_back({'h', c != npos, {}, {}});
            R.erase(0, c == npos ? npos : c + 1);
        }
        if (!R.empty()) {
            scan.Visible += R[0];
            scan.Events.push_back({'v', static_cast<unsigned char>(R[0]), {}, {}});
            R.erase(0, 1);
        }
    }
    return scan;
}
