#include "prog_opts.h"

#include <cstdio>
#include <cstdlib>

namespace quorvel {

void prog_opts::report(std::string_view message, const char* kind,
                       std::string_view context) const {
    std::string line;
    line.reserve(prog_name.size() + message.size() + context.size() + 24);
    line.append(prog_name).append(": ");
    if (kind)
        line.append(kind).append(": ");
    if (context.size() == 1)
        line.append("option -").append(context).append(": ");
    else if (!context.empty())
        line.append(context).append(": ");
    line.append(message).append("\n");
    std::fwrite(line.data(), 1, line.size(), stderr);
}

namespace {
prog_opts::exit_handler_fn exit_handler = nullptr;
}

void prog_opts::set_exit_handler(exit_handler_fn handler) { exit_handler = handler; }

void prog_opts::end_program(int status) {
    if (exit_handler)
        exit_handler(status);
    std::exit(status);
}

void prog_opts::error_exit(std::string_view message, std::string_view context,
                           int status) const {
    report(message, "error", context);
    end_program(status);
}

} // namespace quorvel
