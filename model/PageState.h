// One view of a page: its name, its selected link and its top line, copied by value.
#pragma once

#include <cstdint>

#include "store/ShortString.h"

struct TPageState {
    TPageName Name;
    std::int32_t Link = 0;
    std::int32_t Top = 0;
    friend bool operator==(const TPageState&, const TPageState&) = default;
};
