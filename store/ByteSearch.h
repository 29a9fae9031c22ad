// Finding the first of a few byte values in a run of bytes, as memchr finds one: the line reader looks
// for the bytes that end a line's text, the markup scan for those that begin a mark. Lines are short, so
// one pass over the bytes for all the values beats a call of memchr for each.
#pragma once

#include <array>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The index of the first byte of data[0, size) that is one of values, or size. x86-64 compares 16 bytes
// at a time (SSE2 is part of its baseline), the last ones again with those before them; elsewhere, and
// for fewer than 16 bytes, the bytes are looked at one by one.
template <std::size_t N>
inline std::size_t FindFirstOf(const char* data, std::size_t size, const std::array<char, N>& values) {
    std::size_t at = 0;
#if defined(__SSE2__)
    if (size >= 16) {
        __m128i wanted[N];
        for (std::size_t i = 0; i < N; ++i) wanted[i] = _mm_set1_epi8(values[i]);
        auto hits = [&](std::size_t from) {
            __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from));
            __m128i found = _mm_setzero_si128();
            for (const __m128i& value : wanted) found = _mm_or_si128(found, _mm_cmpeq_epi8(bytes, value));
            return static_cast<unsigned>(_mm_movemask_epi8(found));
        };
        for (; at + 16 <= size; at += 16)
            if (unsigned mask = hits(at)) return at + static_cast<std::size_t>(__builtin_ctz(mask));
        if (at == size) return size;
        // The last 16 bytes, of which those before at were looked at already.
        std::size_t last = size - 16;
        unsigned mask = hits(last) >> (at - last);
        return mask != 0 ? at + static_cast<std::size_t>(__builtin_ctz(mask)) : size;
    }
#endif
    for (; at < size; ++at)
        for (char value : values)
            if (data[at] == value) return at;
    return size;
}
