#include "system/ByteSearch.h"

#include "system/ByteSearchTesting.h"

#include <array>
#include <cstdint>
#include <string.h>

#if defined(__x86_64__) && defined(__SSE2__)
#include <immintrin.h>
#define ZLV_BYTE_SEARCH_X86 1
#endif

namespace {

// Bytes of result pages roughly from the most frequent on: text, markup, addresses. Only the
// speed depends on it: two rare bytes of the part stand together in few places of a page.
constexpr char kFrequentFirst[] = " etaoinsrhldcu<>\"=/.mpgwf-:\n0123456789bykv_&;#,?()%xjqzTSACMIPBRDELNFGHOWUKV'!"
                                  "JYZXQ+*[]{}|\\@$^~`\t\r";

constexpr std::array<std::uint8_t, 256> frequencies()
{
    std::array<std::uint8_t, 256> frequency{};
    // Other bytes are rare in a page, control bytes the rarest.
    for (std::size_t c = 0x80; c < 256; ++c)
        frequency[c] = 1;
    std::uint8_t next = 255;
    for (std::size_t i = 0; i + 1 < sizeof kFrequentFirst; ++i)
        frequency[static_cast<unsigned char>(kFrequentFirst[i])] = next--;
    return frequency;
}

constexpr std::array<std::uint8_t, 256> kFrequency = frequencies();

// The two places of the part whose bytes the search looks for, the rarer first.
struct Probe {
    std::size_t rare;
    std::size_t other;
};

Probe probeFor(const unsigned char *part, std::size_t length)
{
    std::size_t rare = 0;
    for (std::size_t i = 1; i < length; ++i) {
        if (kFrequency[part[i]] < kFrequency[part[rare]])
            rare = i;
    }
    // Of equally rare bytes the one farthest away: neighbours often come together.
    std::size_t other = rare == 0 ? 1 : 0;
    auto distance = [rare](std::size_t i) { return i > rare ? i - rare : rare - i; };
    for (std::size_t i = 0; i < length; ++i) {
        if (i == rare)
            continue;
        const int better = int(kFrequency[part[other]]) - int(kFrequency[part[i]]);
        if (better > 0 || (better == 0 && distance(i) > distance(other)))
            other = i;
    }
    return {rare, other};
}

// What the searches below return where the part does not stand.
constexpr std::size_t kNone = std::size_t(-1);

// Tests the starting places from..end-1 one by one.
std::size_t searchEach(const char *text, std::size_t from, std::size_t end, const char *part, std::size_t length,
                       Probe probe)
{
    for (std::size_t i = from; i < end; ++i) {
        if (text[i + probe.rare] == part[probe.rare] && text[i + probe.other] == part[probe.other]
            && memcmp(text + i, part, length) == 0)
            return i;
    }
    return kNone;
}

// Compares the whole part at the places whose bit is set in candidates, counted from at, the
// first place first.
std::size_t firstMatch(const char *text, std::size_t at, std::uint32_t candidates, const char *part, std::size_t length)
{
    while (candidates != 0) {
        const std::size_t place = at + std::size_t(__builtin_ctz(candidates));
        if (memcmp(text + place, part, length) == 0)
            return place;
        candidates &= candidates - 1;
    }
    return kNone;
}

#if defined(ZLV_BYTE_SEARCH_X86)

// end is the number of starting places: text holds end - 1 + length bytes.
std::size_t searchSse2(const char *text, std::size_t end, const char *part, std::size_t length, Probe probe)
{
    const __m128i rare = _mm_set1_epi8(part[probe.rare]);
    const __m128i other = _mm_set1_epi8(part[probe.other]);
    std::size_t i = 0;
    for (; i + 16 <= end; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + i + probe.rare));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + i + probe.other));
        const int both = _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, rare), _mm_cmpeq_epi8(b, other)));
        if (both != 0) {
            const std::size_t place = firstMatch(text, i, std::uint32_t(both), part, length);
            if (place != kNone)
                return place;
        }
    }
    return searchEach(text, i, end, part, length, probe);
}

// The places from at on, of 32, where both bytes of the probe stand.
__attribute__((target("avx2"))) inline __m256i probed(const char *text, std::size_t at, Probe probe, __m256i rare,
                                                      __m256i other)
{
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(text + at + probe.rare));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(text + at + probe.other));
    return _mm256_and_si256(_mm256_cmpeq_epi8(a, rare), _mm256_cmpeq_epi8(b, other));
}

// The first of the 128 places from at on where the part starts, tested together: candidates are rare.
__attribute__((target("avx2"))) inline std::size_t in128(const char *text, std::size_t at, const char *part,
                                                         std::size_t length, Probe probe, __m256i rare, __m256i other)
{
    const __m256i m0 = probed(text, at, probe, rare, other);
    const __m256i m1 = probed(text, at + 32, probe, rare, other);
    const __m256i m2 = probed(text, at + 64, probe, rare, other);
    const __m256i m3 = probed(text, at + 96, probe, rare, other);
    const __m256i any = _mm256_or_si256(_mm256_or_si256(m0, m1), _mm256_or_si256(m2, m3));
    if (_mm256_testz_si256(any, any))
        return kNone;
    const __m256i masks[] = {m0, m1, m2, m3};
    for (std::size_t k = 0; k < 4; ++k) {
        const std::size_t place = firstMatch(text, at + 32 * k, std::uint32_t(_mm256_movemask_epi8(masks[k])), part,
                                             length);
        if (place != kNone)
            return place;
    }
    return kNone;
}

// How far ahead of the search its bytes are asked for. The search does more per byte than
// memchr, so the processor runs fewer loads ahead by itself; asked for early, the bytes come
// from memory about as fast as they do for memchr.
constexpr std::size_t kAhead = 1024;

__attribute__((target("avx2"))) std::size_t searchAvx2(const char *text, std::size_t end, const char *part,
                                                       std::size_t length, Probe probe)
{
    const __m256i rare = _mm256_set1_epi8(part[probe.rare]);
    const __m256i other = _mm256_set1_epi8(part[probe.other]);
    std::size_t i = 0;
    for (; i + kAhead + 128 <= end; i += 128) {
        _mm_prefetch(text + i + kAhead, _MM_HINT_T0);
        _mm_prefetch(text + i + kAhead + 64, _MM_HINT_T0);
        const std::size_t place = in128(text, i, part, length, probe, rare, other);
        if (place != kNone)
            return place;
    }
    for (; i + 128 <= end; i += 128) {
        const std::size_t place = in128(text, i, part, length, probe, rare, other);
        if (place != kNone)
            return place;
    }
    for (; i + 32 <= end; i += 32) {
        const __m256i both = probed(text, i, probe, rare, other);
        const std::size_t place = firstMatch(text, i, std::uint32_t(_mm256_movemask_epi8(both)), part, length);
        if (place != kNone)
            return place;
    }
    return searchEach(text, i, end, part, length, probe);
}

bool hasAvx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

#endif

ByteSearchTesting::Width gWidth = ByteSearchTesting::Width::Widest;

// The first of the end starting places where part, of two bytes or more, stands.
std::size_t searchWidest(const char *text, std::size_t end, const char *part, std::size_t length)
{
    const Probe probe = probeFor(reinterpret_cast<const unsigned char *>(part), length);
#if defined(ZLV_BYTE_SEARCH_X86)
    static const bool avx2 = hasAvx2();
    if (gWidth == ByteSearchTesting::Width::Widest && avx2)
        return searchAvx2(text, end, part, length, probe);
    if (gWidth != ByteSearchTesting::Width::OneByOne)
        return searchSse2(text, end, part, length, probe);
#endif
    return searchEach(text, 0, end, part, length, probe);
}

} // namespace

namespace ByteSearch {

std::ptrdiff_t find(const char *text, std::size_t size, const char *part, std::size_t length)
{
    if (length == 0)
        return 0;
    if (length > size)
        return -1;
    if (length == 1) {
        const void *at = memchr(text, part[0], size);
        return at == nullptr ? -1 : static_cast<const char *>(at) - text;
    }
    const std::size_t place = searchWidest(text, size - length + 1, part, length);
    return place == kNone ? -1 : std::ptrdiff_t(place);
}

bool contains(const char *text, std::size_t size, const char *part, std::size_t length)
{
    return find(text, size, part, length) >= 0;
}

} // namespace ByteSearch

ByteSearchTesting::Width ByteSearchTesting::setWidth(Width width)
{
    const Width previous = gWidth;
    gWidth = width;
    return previous;
}
