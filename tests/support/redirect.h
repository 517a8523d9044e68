#pragma once
// Points one of the standard descriptors at a file for the life of the
// object, flushing and clearing the C stream on it at both ends.

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace quorvel::test {

class fd_redirect {
  public:
    // fd is 0, 1 or 2; flags as for open(2), e.g. O_RDONLY or O_WRONLY | O_CREAT | O_TRUNC.
    fd_redirect(int fd, const std::string& path, int flags) : fd_(fd), saved_(dup(fd)) {
        settle();
        const int file = open(path.c_str(), flags, 0600);
        dup2(file, fd_);
        close(file);
    }
    ~fd_redirect() {
        settle();
        dup2(saved_, fd_);
        close(saved_);
    }
    fd_redirect(const fd_redirect&) = delete;
    fd_redirect& operator=(const fd_redirect&) = delete;

  private:
    void settle() const {
        std::FILE* stream = fd_ == 0 ? stdin : fd_ == 1 ? stdout : stderr;
        if (fd_ != 0)
            std::fflush(stream);
        std::clearerr(stream);
    }

    int fd_;
    int saved_;
};

} // namespace quorvel::test
