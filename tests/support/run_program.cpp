/*
 * Runs a child process with its output sent to files in a temporary directory, then gathers the
 * text, exit status and peak memory. run_program puts the binary's path before the arguments and
 * leaves the rest to run_command. The result holds copies of the files' contents, since the
 * directory goes when run_command returns.
 */
#include "run_program.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace quorvel::test {

std::string read_file(const std::string& path) {
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

temp_dir::temp_dir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern then holds the real path.
    if (!mkdtemp(pattern.data()))
        std::abort();
    path_ = pattern;
}

temp_dir::~temp_dir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

program_result run_program(const std::vector<std::string>& args,
                           const std::vector<std::string>& env, const std::string& dir) {
    std::vector<std::string> argv{QUORVEL_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_command(argv, env, dir);
}

program_result run_command(const std::vector<std::string>& args,
                           const std::vector<std::string>& env, const std::string& dir) {
    temp_dir capture;
    const std::string out_path = capture.file("out");
    const std::string err_path = capture.file("err");

    std::vector<std::string> environment;
    for (char** e = environ; *e; e++)
        if (std::strncmp(*e, "POSIXLY_CORRECT=", 16) != 0)
            environment.emplace_back(*e);
    environment.insert(environment.end(), env.begin(), env.end());

    // Both arrays point into strings owned by args and environment, which must stay unchanged
    // until execve; each ends with a null pointer.
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, 1);
        dup2(err, 2);
        if (!dir.empty() && chdir(dir.c_str()) != 0)
            _exit(126);
        // execve does not search PATH, and a relative path is resolved after the chdir. A failed
        // chdir shows up as status 126, a failed execve as 127.
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    program_result result;
    int wstatus = 0;
    struct rusage usage {};
    wait4(pid, &wstatus, 0, &usage);
    result.peak_kib = usage.ru_maxrss;
    // A child killed by signal 11, for example, gives 139.
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    result.out = read_file(out_path);
    result.err = read_file(err_path);
    return result;
}

} // namespace quorvel::test
