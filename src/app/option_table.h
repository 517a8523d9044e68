#pragma once
// quorvel's options, one row each: the letter, the long name, the argument's
// name, the usage text's lines and the handler. The option scanner's short
// string and long array, the usage text and the man page's check are all made
// from this one table.

#include <getopt.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

class qv_opts;

// Applies one option to opts. arg is its value (null for an option without
// one); context names the option as it was given, for error messages: the
// letter, or "option --NAME". Returns nothing to go on, or the exit status
// to end with now (after reporting any error through opts).
using option_handler = std::optional<int> (*)(qv_opts& opts, const char* arg,
                                              std::string_view context);

struct option_row {
    char letter;           // '\0': a long name only
    const char* long_name; // without the leading "--"
    const char* arg_name;  // nullptr: the option takes no value
    // The usage text's lines for the option, without the column of names
    // (which is made from the letter and the argument's name), '\n' between
    // lines; nullptr: the option has no line. A row without a handler is a
    // line of the usage text alone, written whole.
    const char* usage;
    option_handler handle;
};

// The rows in the order of the usage text.
std::span<const option_row> option_rows();

// The row of an option as the scanner returned it: its letter, or for a long
// name alone the value long_options() gave it. nullptr for any other value.
const option_row* option_row_of(int scanned);

// The scanner's short option string (leading ':', so that a missing value is
// told apart from an unknown letter), and its long options, ending in the
// all-zero entry.
std::string short_options();
std::vector<::option> long_options();

// The usage text's option lines, in table order.
std::string usage_lines();

} // namespace quorvel
