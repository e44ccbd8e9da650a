// POSIX file access for the point commands: safe save, chunked load and the
// current-directory guard.
#include "io/FileAccess.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <random>
#include <string_view>
#include <thread>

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

// The folder that holds `path`, with its trailing slash ("./" for a bare name).
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

// Makes a rename in the folder of `path` durable. The file is already in
// place, so a folder that cannot be synced changes nothing the user sees.
void SyncFolderOf(const std::string& path) {
    const int fd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    if (::fsync(fd) != 0) {
        // Some file systems cannot sync a folder; the entry is written anyway.
    }
    ::close(fd);
}

// Opens a new file in the folder of `target` with a short name nobody uses
// yet (short, so that a target name near the length limit still saves).
int CreateTemporary(const std::string& target, std::string& tmpPath) {
    const std::string folder = FolderOf(target);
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
    // The bytes reach the disk before the rename makes them the file, so
    // that a crash leaves the old content or the new, never an empty file.
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(tmpPath.c_str(), target.c_str()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(tmpPath.c_str());
        return {false, ErrorText(error)};
    }
    SyncFolderOf(target);
    return {};
}

namespace {

// Files of this size are read whole and parsed on several threads; smaller
// ones gain nothing from threads, larger ones are read in chunks so that
// memory stays bounded (no file of a million plain points comes near).
constexpr off_t kSideBySideMinBytes = off_t{1} << 20;
constexpr off_t kSideBySideMaxBytes = off_t{64} << 20;
constexpr int kMaxRuns = 4;

int SideBySideRuns(std::size_t bytes) {
    const unsigned cores = std::thread::hardware_concurrency();
    const std::size_t byCores = cores == 0 ? 1 : cores;
    return static_cast<int>(std::min<std::size_t>(
        {static_cast<std::size_t>(kMaxRuns), byCores, bytes / (std::size_t{256} << 10) + 1}));
}

// Room for a whole file: the caller's scratch when it is large enough, else
// a buffer of its own when one can be had, aligned and advised for huge pages
// so that reading into its fresh pages costs few faults.
class WholeFileBuffer {
  public:
    static constexpr std::size_t kAlign = std::size_t{2} << 20;
    WholeFileBuffer(std::size_t n, std::span<char> scratch) {
        if (scratch.size() >= n) {
            data = scratch.data();
            return;
        }
        m_owned = (n + kAlign - 1) / kAlign * kAlign;
        data =
            static_cast<char*>(::operator new[](m_owned, std::align_val_t{kAlign}, std::nothrow));
        if (!data) {
            m_owned = 0;
            return;
        }
        ::madvise(data, m_owned, MADV_HUGEPAGE);
    }
    ~WholeFileBuffer() {
        if (m_owned)
            ::operator delete[](data, std::align_val_t{kAlign});
    }
    WholeFileBuffer(const WholeFileBuffer&) = delete;
    WholeFileBuffer& operator=(const WholeFileBuffer&) = delete;

    char* data; // null when the memory could not be had

  private:
    std::size_t m_owned = 0; // bytes allocated here
};

template <class Record>
LoadResult LoadPoints(const std::string& path, Record* out, int capacity, std::size_t chunkSize,
                      std::span<char> scratch) {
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

    BasicPointFileParser<Record> parser(out, capacity);
    if (st.st_size >= kSideBySideMinBytes && st.st_size <= kSideBySideMaxBytes) {
        // Read whole and parsed in runs side by side. A file that has grown
        // past its size since fstat goes on in chunks from where it is.
        const std::size_t size = static_cast<std::size_t>(st.st_size);
        const WholeFileBuffer whole(size + 1, scratch);
        // Without the memory for the whole file it is read in chunks.
        if (whole.data) {
            std::size_t got = 0;
            for (;;) {
                const ssize_t n = ::read(fd, whole.data + got, size + 1 - got);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0) {
                    result.file = {false, ErrorText(errno)};
                    ::close(fd);
                    return result;
                }
                got += static_cast<std::size_t>(n);
                if (n == 0 || got == size + 1)
                    break;
            }
            if (got <= size) {
                ::close(fd);
                const ParsedPoints parsed = ParsePointFileInPieces(
                    std::string_view(whole.data, got), out, capacity, SideBySideRuns(got), true);
                result.status = parsed.status;
                result.count = parsed.count;
                return result;
            }
            if (!parser.Feed(whole.data, got)) {
                ::close(fd);
                result.status = parser.Finish();
                result.count = parser.Count();
                return result;
            }
        }
    }

    std::unique_ptr<char[]> buffer(new char[chunkSize]);
    for (;;) {
        const ssize_t n = ::read(fd, buffer.get(), chunkSize);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            result.file = {false, ErrorText(errno)};
            ::close(fd);
            return result;
        }
        if (n == 0 || !parser.Feed(buffer.get(), static_cast<std::size_t>(n)))
            break;
    }
    ::close(fd);
    result.status = parser.Finish();
    result.count = parser.Count();
    return result;
}

} // namespace

LoadResult LoadPointFile(const std::string& path, PointXY* out, int capacity, std::size_t chunkSize,
                         std::span<char> scratch) {
    return LoadPoints(path, out, capacity, chunkSize, scratch);
}

LoadResult LoadPointFile(const std::string& path, CurvePoint* out, int capacity,
                         std::size_t chunkSize, std::span<char> scratch) {
    return LoadPoints(path, out, capacity, chunkSize, scratch);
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
