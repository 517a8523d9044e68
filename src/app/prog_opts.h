#pragma once
// The general part of a program's options: its name, and the one channel for
// its fatal messages ("NAME: error: CONTEXT: MESSAGE" on standard error).

#include <string>
#include <string_view>

namespace quorvel {

class prog_opts {
  public:
    explicit prog_opts(std::string name) : prog_name(std::move(name)) {}
    virtual ~prog_opts() = default;

    // Reads the whole command line; returns only on success.
    virtual void parse_args(int argc, char* argv[]) = 0;
    virtual void print_usage() = 0;

    // Writes one message line to standard error. kind may be null; a context
    // of one character is an option letter.
    void report(std::string_view message, const char* kind, std::string_view context) const;
    // Reports message as an error and ends the program with status.
    [[noreturn]] void error_exit(std::string_view message, std::string_view context = "",
                                 int status = 1) const;

    const std::string& get_prog_name() const { return prog_name; }

    // How the program ends after a fatal message or the usage text: std::exit
    // by default. A host that must survive (a fuzzer) installs a handler that
    // throws; a handler that returns is followed by std::exit.
    using exit_handler_fn = void (*)(int status);
    static void set_exit_handler(exit_handler_fn handler);

  protected:
    [[noreturn]] static void end_program(int status);

    std::string prog_name;
};

} // namespace quorvel
