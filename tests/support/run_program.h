#pragma once
// Runs the real quorvel binary and captures what it writes.

#include <string>
#include <vector>

namespace quorvel::test {

struct program_result {
    int status = -1; // exit status, or 128 + signal number
    std::string out;
    std::string err;
    long peak_kib = 0; // peak resident memory, from wait4
};

// Runs the program with args (without argv[0]) in working directory dir
// (empty: the current one). env entries "NAME=value" are added to the
// environment; POSIXLY_CORRECT is removed unless env sets it.
program_result run_program(const std::vector<std::string>& args,
                           const std::vector<std::string>& env = {},
                           const std::string& dir = "");

// The same for any program: argv[0] is the program's path.
program_result run_command(const std::vector<std::string>& argv,
                           const std::vector<std::string>& env = {},
                           const std::string& dir = "");

std::string read_file(const std::string& path);

// A fresh empty directory, removed with its contents when the object goes.
class temp_dir {
  public:
    temp_dir();
    ~temp_dir();
    temp_dir(const temp_dir&) = delete;
    temp_dir& operator=(const temp_dir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

} // namespace quorvel::test
