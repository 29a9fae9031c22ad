/*
 * Picks the candidate nearest to a typed name. NearestName derives a bound from the typed length,
 * passes over candidates whose length alone exceeds it and measures the others with EditDistance.
 * Both compare plain bytes, so ignoring case is up to the caller.
 */
#include "tools/Suggest.h"

#include <algorithm>

std::size_t EditDistance(std::string_view a, std::string_view b) {
    // Three rows of the distance table: the one before the previous is needed for a swap.
    std::vector<std::size_t> before(b.size() + 1), previous(b.size() + 1), row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) previous[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            std::size_t substitution = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            row[j] = std::min({previous[j] + 1, row[j - 1] + 1, substitution});
            // A swap: "ab" to "ba" costs before[0] + 1 = 1, where two substitutions cost 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                row[j] = std::min(row[j], before[j - 2] + 1);
        }
        // After both swaps previous holds the row just filled, and row holds old values to
        // overwrite.
        std::swap(before, previous);
        std::swap(previous, row);
    }
    return previous[b.size()];
}

std::optional<std::size_t> NearestName(std::string_view typed, const std::vector<std::string>& candidates) {
    // Lengths 0 to 2 allow no edit, 3 to 5 one, 6 and more two.
    const std::size_t bound = std::min<std::size_t>(2, typed.size() / 3);
    std::optional<std::size_t> nearest;
    // Starting just past the bound lets the strict comparison below enforce it and keep the first
    // of equals.
    std::size_t nearestDistance = bound + 1;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        // Each insertion or deletion makes up one byte of a difference in length.
        if (candidates[i].size() + bound < typed.size() || typed.size() + bound < candidates[i].size())
            continue;
        std::size_t distance = EditDistance(typed, candidates[i]);
        if (distance < nearestDistance) {
            nearest = i;
            nearestDistance = distance;
        }
    }
    return nearest;
}
