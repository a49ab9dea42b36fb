#pragma once
// Opening the files the programs read (pictures, settings, recent lists, the registry store,
// palettes, kernels) so that no name can stall or flood them: the open does not wait (a named
// pipe or a device would block it until a writer comes), the descriptor is checked to be a
// regular file, and text is read only up to a cap. Plain C++, so that the decoder and the pixel
// library use it as well as the toolkit code (common/Files wraps it for QString paths).

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {

// Why a file could not be used.
enum class FileProblem {
    None,
    Missing,      // no such file, or a folder on the way is missing
    NotRegular,   // a folder, named pipe, device or socket
    Empty,        // reported by callers that need content (pictures)
    TooLarge,     // larger than the caller's cap
    LinkLoop,     // symbolic links that never end in a file
    NoPermission, // the user may not read it
    Unreadable,   // any other failure of the system
};

// The text a user reads for a problem ("" for None).
inline const char* FileProblemText(FileProblem problem) {
    switch (problem) {
    case FileProblem::None:
        return "";
    case FileProblem::Missing:
        return "File does not exist";
    case FileProblem::NotRegular:
        return "Not a regular file";
    case FileProblem::Empty:
        return "The file is empty";
    case FileProblem::TooLarge:
        return "The file is too large";
    case FileProblem::LinkLoop:
        return "Symbolic link loop";
    case FileProblem::NoPermission:
        return "No permission to read the file";
    case FileProblem::Unreadable:
        break;
    }
    return "The file cannot be read";
}

inline FileProblem FileProblemOfErrno(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return FileProblem::Missing;
    case ELOOP:
        return FileProblem::LinkLoop;
    case EACCES:
    case EPERM:
        return FileProblem::NoPermission;
    case EISDIR:
    case ENXIO:
    case ENODEV:
        return FileProblem::NotRegular;
    default:
        return FileProblem::Unreadable;
    }
}

// Opens path for reading (close-on-exec) when it is a regular file, following symbolic links.
// Answers the descriptor, in blocking mode again, and its size; -1 with problem set otherwise.
inline int OpenRegularFile(const char* path, FileProblem& problem, uint64_t* size = nullptr) {
    problem = FileProblem::None;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        problem = FileProblemOfErrno(errno);
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        problem = FileProblem::NotRegular;
        ::close(fd);
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        problem = FileProblem::Unreadable;
        ::close(fd);
        return -1;
    }
    if (size != nullptr) {
        *size = static_cast<uint64_t>(info.st_size);
    }
    return fd;
}

// Reads a regular file of at most maxBytes whole into content. An empty file is fine here. A
// file that grows past the cap while it is read counts as too large.
inline bool ReadRegularFile(const char* path, uint64_t maxBytes, std::string& content,
                            FileProblem& problem) {
    content.clear();
    uint64_t size = 0;
    const int fd = OpenRegularFile(path, problem, &size);
    if (fd < 0) {
        return false;
    }
    if (size > maxBytes) {
        ::close(fd);
        problem = FileProblem::TooLarge;
        return false;
    }
    content.resize(static_cast<size_t>(size));
    size_t done = 0;
    for (;;) {
        if (done == content.size()) {
            if (content.size() > maxBytes) {
                break;
            }
            content.resize(content.size() + 4096);
        }
        const ssize_t got = ::read(fd, content.data() + done, content.size() - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            ::close(fd);
            problem = FileProblemOfErrno(errno);
            content.clear();
            return false;
        }
        if (got == 0) {
            break;
        }
        done += static_cast<size_t>(got);
    }
    ::close(fd);
    if (done > maxBytes) {
        problem = FileProblem::TooLarge;
        content.clear();
        return false;
    }
    content.resize(done);
    return true;
}

} // namespace orv
