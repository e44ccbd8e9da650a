// POSIX file access for the point commands: safe save, chunked load and the
// current-directory guard.
#include "io/FileAccess.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string_view>

namespace {

std::string ErrorText(int error) {
    return std::strerror(error);
}

// Hands every byte to a file descriptor, remembering the first error.
class FdSink final : public ByteSink {
  public:
    explicit FdSink(int fd) : m_fd(fd) {}
    bool Write(const char* data, std::size_t size) override {
        while (size > 0) {
            const ssize_t n = ::write(m_fd, data, size);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                m_error = errno;
                return false;
            }
            if (n == 0) {
                m_error = EIO;
                return false;
            }
            data += n;
            size -= static_cast<std::size_t>(n);
        }
        return true;
    }
    int Error() const { return m_error; }

  private:
    int m_fd;
    int m_error = 0;
};

// Opens a new file in the folder of `target` with a short name nobody uses
// yet (short, so that a target name near the length limit still saves).
int CreateTemporary(const std::string& target, std::string& tmpPath) {
    const std::size_t slash = target.find_last_of('/');
    const std::string folder =
        slash == std::string::npos ? std::string("./") : target.substr(0, slash + 1);
    std::random_device rd;
    for (int attempt = 0; attempt < 32; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, ".quorv-%08x", static_cast<unsigned>(rd()));
        tmpPath = folder + name;
        const int fd = ::open(tmpPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

} // namespace

FileResult SaveFileSafely(const std::string& path, const std::function<bool(ByteSink&)>& produce) {
    std::string target = path;
    struct stat st {};
    bool exists = false;
    if (::lstat(path.c_str(), &st) == 0) {
        if (S_ISLNK(st.st_mode)) {
            // Replace what the link points at, so that the link stays.
            char resolved[PATH_MAX];
            if (!::realpath(path.c_str(), resolved) || ::stat(resolved, &st) != 0)
                return {false, "the symbolic link points nowhere"};
            target = resolved;
        }
        if (S_ISDIR(st.st_mode))
            return {false, ErrorText(EISDIR)};
        if (!S_ISREG(st.st_mode))
            return {false, "not a regular file; it is left as it is"};
        // Renaming would replace a file that could not be opened for writing.
        if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
            return {false, ErrorText(errno)};
        exists = true;
    } else if (errno != ENOENT) {
        return {false, ErrorText(errno)};
    }

    std::string tmpPath;
    const int fd = CreateTemporary(target, tmpPath);
    if (fd < 0)
        return {false, ErrorText(errno)};
    if (exists)
        if (::fchmod(fd, st.st_mode & 07777) != 0) {
            // Keeping the old permissions is a courtesy; the save goes on.
        }

    FdSink sink(fd);
    const bool written = produce(sink);
    int error = written ? 0 : (sink.Error() ? sink.Error() : EIO);
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(tmpPath.c_str(), target.c_str()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(tmpPath.c_str());
        return {false, ErrorText(error)};
    }
    return {};
}

LoadResult LoadPointFile(const std::string& path, CurvePoint* out, int capacity) {
    LoadResult result;
    // Non-blocking, so that opening a FIFO does not wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        result.file = {false, ErrorText(errno)};
        return result;
    }
    struct stat st {};
    std::string reason;
    if (::fstat(fd, &st) != 0)
        reason = ErrorText(errno);
    else if (S_ISDIR(st.st_mode))
        reason = ErrorText(EISDIR);
    else if (!S_ISREG(st.st_mode))
        reason = "not a regular file";
    if (!reason.empty()) {
        result.file = {false, reason};
        ::close(fd);
        return result;
    }

    // Chunks that stay in the processor's caches while they are parsed.
    constexpr std::size_t kChunkBytes = std::size_t{1} << 18;
    const std::unique_ptr<char[]> chunk(new char[kChunkBytes]);
    PointFileParser parser(out, capacity);
    for (;;) {
        const ssize_t n = ::read(fd, chunk.get(), kChunkBytes);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            result.file = {false, ErrorText(errno)};
            ::close(fd);
            return result;
        }
        if (n == 0 || !parser.Feed(chunk.get(), static_cast<std::size_t>(n)))
            break;
    }
    ::close(fd);
    result.status = parser.Finish();
    result.count = parser.Count();
    return result;
}

std::string FileNameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

CurrentDirectoryGuard::CurrentDirectoryGuard() {
    if (char* cwd = ::getcwd(nullptr, 0)) {
        m_saved = cwd;
        std::free(cwd);
    }
}

CurrentDirectoryGuard::~CurrentDirectoryGuard() {
    if (!m_saved.empty())
        if (::chdir(m_saved.c_str()) != 0) {
            // The folder is gone; there is nowhere to go back to.
        }
}
