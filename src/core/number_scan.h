#pragma once
// The scanners under every number reader: white space, ints as "%d" reads
// them and decimal literals. They read in the C locale and never allocate.

namespace quorvel {

// Scans an int as "%d" does: white space, an optional sign and digits.
// Values beyond the int range give its ends. Returns the end of the digits,
// or nullptr when there are none.
const char* scan_int(const char* text, int& value);

// White space as the C library's isspace sees it in the C locale.
inline bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

inline const char* skip_space(const char* s) {
    while (is_space(*s))
        s++;
    return s;
}

// Scans a decimal literal starting exactly at text. Returns the end of the
// literal and sets value (infinite on overflow, zero on underflow), or returns
// nullptr when text does not start with one.
const char* scan_decimal(const char* text, double& value);

} // namespace quorvel
