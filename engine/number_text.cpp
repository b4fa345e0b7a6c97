/*
 * Converts numbers to text and back with the interface of std::to_chars and std::from_chars. Where
 * the standard library has the floating-point versions they are called directly; otherwise, or
 * when FOGBOUND_NUMBER_TEXT_FALLBACK is defined, snprintf, strtod and strtof stand in.
 * general_text is shared and builds on whichever general_chars was compiled.
 */
#include "engine/number_text.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace eng {

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L && !defined(FOGBOUND_NUMBER_TEXT_FALLBACK)

std::to_chars_result general_chars(char* first, char* last, double v, int precision) {
    return std::to_chars(first, last, v, std::chars_format::general, precision);
}

std::string fixed_text(double v) {
    char buf[512];
    // Without a precision, to_chars writes the shortest digits that read back as the same double,
    // so 0.1 stays "0.1".
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

std::from_chars_result parse_float(const char* first, const char* last, float& out) {
    return std::from_chars(first, last, out);
}

#else

std::to_chars_result general_chars(char* first, char* last, double v, int precision) {
    // snprintf wants room for its terminator, which the result does not include.
    char buf[64];
    int n = std::snprintf(buf, sizeof buf, "%.*g", precision, v);
    // snprintf returns the length the full text would need, so n at or above the buffer size means
    // it was cut.
    if (n <= 0 || n >= static_cast<int>(sizeof buf) || n > last - first)
        return {last, std::errc::value_too_large};
    std::memcpy(first, buf, static_cast<size_t>(n));
    return {first + n, std::errc()};
}

std::string fixed_text(double v) {
    // NaN never equals itself, so the search below could not match it.
    if (!std::isfinite(v)) return general_text(v, 17);
    // A double needs at most 1074 decimals; values the game writes need a handful.
    static char buf[1500];
    // Adds decimals until the text reads back as exactly v: 0.25 fails as "0" and "0.2", then
    // matches as "0.25".
    for (int decimals = 0; decimals <= 1074; ++decimals) {
        int n = std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
        if (n <= 0 || n >= static_cast<int>(sizeof buf)) break;
        if (std::strtod(buf, nullptr) == v) return std::string(buf, static_cast<size_t>(n));
    }
    return general_text(v, 17);
}

std::from_chars_result parse_float(const char* first, const char* last, float& out) {
    // strtof wants a terminated string and accepts more than from_chars does: cut those forms off first.
    std::string text(first, last);
    // One leading minus is allowed, so the checks look at the character after it.
    size_t start = text.empty() || text[0] != '-' ? 0 : 1;
    if (text.size() <= start || text[start] == '+' || std::isspace(static_cast<unsigned char>(text[start])) ||
        text[start] == '-')
        return {first, std::errc::invalid_argument};
    // "0x1p3" reads as 0 followed by other text, as from_chars sees it.
    if (text.size() > start + 1 && text[start] == '0' && (text[start + 1] == 'x' || text[start + 1] == 'X'))
        text.resize(start + 1);
    // strtof sets errno on a range error but does not clear it on success.
    errno = 0;
    char* end = nullptr;
    float v = std::strtof(text.c_str(), &end);
    if (end == text.c_str()) return {first, std::errc::invalid_argument};
    // strtof worked on the copy, so its end is carried over to the caller's range as an offset.
    const char* ptr = first + (end - text.c_str());
    // ERANGE may also come with a tiny nonzero result, which is kept; only overflow to infinity or
    // underflow to zero fails, and then out is left unchanged.
    if (errno == ERANGE && (std::isinf(v) || v == 0.0f)) return {ptr, std::errc::result_out_of_range};
    out = v;
    return {ptr, std::errc()};
}

#endif

// precision counts significant digits, not decimals: 1234567 with 6 gives "1.23457e+06". Text that
// does not fit the buffer comes back as "0".
std::string general_text(double v, int precision) {
    char buf[64];
    auto [end, ec] = general_chars(buf, buf + sizeof buf, v, precision);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

}  // namespace eng
