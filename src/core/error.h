#pragma once
// The library's one error style: a call that cannot do what it was asked
// throws, and returns only results that are whole.
//
// - error: bad input, such as an unknown name, a file whose content does not
//   read, or a value out of range. what() is the bare message, as the command
//   line prints it after "option -X: ".
// - file_error: a file that could not be opened, read or written; it carries
//   the errno of the failed call.
// Running out of memory is std::bad_alloc (or std::length_error from a
// container that cannot grow), as anywhere in C++.
//
// context() names the option or operand that the message is about: "P", "n",
// "point", "normal", "S", or "" when it is about none.

#include <stdexcept>
#include <string>
#include <utility>

namespace quorvel {

class error : public std::runtime_error {
  public:
    explicit error(const std::string& message, std::string context = "")
        : std::runtime_error(message), context_(std::move(context)) {}

    const std::string& context() const { return context_; }

  private:
    std::string context_;
};

class file_error : public error {
  public:
    file_error(const std::string& message, int error_number, std::string context = "")
        : error(message, std::move(context)), error_number_(error_number) {}

    int error_number() const { return error_number_; }

  private:
    int error_number_;
};

} // namespace quorvel
