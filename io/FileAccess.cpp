// SPDX-License-Identifier: MIT
// POSIX file access for the point commands: safe save, chunked load and the
// current-directory guard.
#include "io/FileAccess.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string_view>
#include <vector>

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

// A short name nobody uses yet in `folder` (short, so that a target name
// near the length limit still saves).
std::string TemporaryName(const std::string& folder, std::random_device& rd) {
    char name[32];
    std::snprintf(name, sizeof name, ".quorv-%08x", static_cast<unsigned>(rd()));
    return folder + name;
}

// Whether `name` is one that TemporaryName makes.
bool IsTemporaryName(const char* name) {
    if (std::strncmp(name, ".quorv-", 7) != 0 || std::strlen(name) != 15)
        return false;
    for (const char* p = name + 7; *p; ++p)
        if (!std::isxdigit(static_cast<unsigned char>(*p)))
            return false;
    return true;
}

// Removes the temporary files in `folder` that no save holds any longer:
// those of a process that was killed between naming its file and renaming
// it. A save holds a lock on its file from before the file has a name until
// the rename, so a file whose lock can be had is no save's any more.
void RemoveStaleTemporaries(const std::string& folder) {
    DIR* d = ::opendir(folder.c_str());
    if (!d)
        return;
    while (const dirent* e = ::readdir(d)) {
        if (!IsTemporaryName(e->d_name))
            continue;
        const std::string path = folder + e->d_name;
        // Only regular files are opened: opening anything else may do more.
        struct stat seen {};
        if (::lstat(path.c_str(), &seen) != 0 || !S_ISREG(seen.st_mode))
            continue;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat held {
        }, named{};
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.c_str(), &named) == 0 &&
            named.st_dev == held.st_dev && named.st_ino == held.st_ino)
            ::unlink(path.c_str());
        ::close(fd);
    }
    ::closedir(d);
}

// The file a save writes before it takes the target's place. Where the file
// system can, it has no name until it is complete, so that a process killed
// while writing leaves nothing behind; elsewhere it is a named file that a
// failed save removes.
class TemporaryFile {
  public:
    explicit TemporaryFile(const std::string& target) : m_folder(FolderOf(target)) {
        m_fd = ::open(m_folder.c_str(), O_WRONLY | O_TMPFILE | O_CLOEXEC, 0666);
        if (m_fd >= 0) {
            Hold();
            return;
        }
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return;
        std::random_device rd;
        for (int attempt = 0; attempt < 32; ++attempt) {
            m_path = TemporaryName(m_folder, rd);
            m_fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (m_fd >= 0 || errno != EEXIST)
                break;
        }
        if (m_fd < 0)
            m_path.clear();
        else
            Hold();
    }
    ~TemporaryFile() {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_path.empty())
            ::unlink(m_path.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int Fd() const { return m_fd; }

    // Closes the complete file and puts it in the place of `target`; the
    // error number, or 0.
    int Replace(const std::string& target) {
        if (m_path.empty() && !LinkUnnamed())
            return errno;
        if (::rename(m_path.c_str(), target.c_str()) != 0)
            return errno;
        m_path.clear();
        // The bytes are synced: closing can no longer lose any.
        ::close(m_fd);
        m_fd = -1;
        return 0;
    }

  private:
    // The lock that tells RemoveStaleTemporaries this file is in use, held
    // until the descriptor closes (file systems without locks go without).
    void Hold() {
        if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            // Nothing to hold: a killed save's file then stays.
        }
    }

    // Gives the unnamed file a temporary name beside the target: the kernel
    // cannot rename an unnamed file over an existing one.
    bool LinkUnnamed() {
        const std::string self = "/proc/self/fd/" + std::to_string(m_fd);
        std::random_device rd;
        for (int attempt = 0; attempt < 32; ++attempt) {
            std::string name = TemporaryName(m_folder, rd);
            // The first needs a privilege, the second /proc.
            if (::linkat(m_fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0 ||
                ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                m_path = std::move(name);
                return true;
            }
            if (errno != EEXIST)
                return false;
        }
        return false;
    }

    std::string m_folder;
    std::string m_path; // the temporary name, once the file has one
    int m_fd = -1;
};

// Whether the kernel would refuse to follow the link `link` (with the
// status `st`) for this process in the folder that holds it: a folder that
// anyone may write to and only owners may remove from, a link that neither
// the process's user nor the folder's owner made. A save that renames over
// the link's target would get round that refusal, so it keeps to it itself.
bool IsForeignLinkInSharedFolder(const std::string& link, const struct stat& st) {
    struct stat folder {};
    if (::stat(FolderOf(link).c_str(), &folder) != 0)
        return false;
    const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
    return shared && st.st_uid != ::geteuid() && st.st_uid != folder.st_uid;
}

// The path with every symbolic link on it replaced by what it points at,
// component by component as the kernel walks it, so that the rule on links
// in shared folders holds for every link the path follows: those in its
// folder part and those inside the links' own targets too. `path` becomes
// that path (no link anywhere in it); `st` is the status of the file at the
// end and `exists` says whether there is one.
Outcome ResolveLinks(std::string& path, struct stat& st, bool& exists) {
    constexpr int kMaxLinks = 40; // as the kernel allows in one path
    exists = false;
    if (path.empty())
        return {false, ErrorText(ENOENT)};
    // The components still to walk, the next one last.
    std::vector<std::string> pending;
    auto push = [&pending](std::string_view text) {
        std::vector<std::string> parts;
        std::size_t pos = 0;
        while (pos <= text.size()) {
            const std::size_t slash = std::min(text.find('/', pos), text.size());
            if (slash > pos)
                parts.emplace_back(text.substr(pos, slash - pos));
            pos = slash + 1;
        }
        pending.insert(pending.end(), parts.rbegin(), parts.rend());
    };
    // The part walked so far, which holds no link: "/" at the root, "" in
    // the current folder (so that a path without links comes out as it went
    // in).
    std::string done = path[0] == '/' ? "/" : "";
    auto join = [](const std::string& folder, const std::string& name) {
        if (folder.empty())
            return name;
        return folder.back() == '/' ? folder + name : folder + "/" + name;
    };
    push(path);
    bool fromLink = false; // whether the last component is a link's target
    int links = 0;
    while (!pending.empty()) {
        const std::string name = std::move(pending.back());
        pending.pop_back();
        if (name == ".")
            continue;
        const std::string next = join(done, name);
        const bool last = pending.empty();
        if (::lstat(next.c_str(), &st) != 0) {
            if (errno == ENOENT && fromLink)
                return {false, "the symbolic link points nowhere"};
            if (errno == ENOENT && last) {
                // A new file: the folder it goes into is known.
                path = next;
                return {};
            }
            return {false, ErrorText(errno)};
        }
        if (!S_ISLNK(st.st_mode)) {
            // ".." of a folder without links in it is the kernel's "..".
            done = next;
            continue;
        }
        if (++links > kMaxLinks)
            return {false, ErrorText(ELOOP)};
        if (IsForeignLinkInSharedFolder(next, st))
            return {false, "the symbolic link is another user's, in a folder open to all; it is "
                           "not followed"};
        std::string to(static_cast<std::size_t>(PATH_MAX), '\0');
        const ssize_t n = ::readlink(next.c_str(), to.data(), to.size());
        if (n < 0)
            return {false, ErrorText(errno)};
        to.resize(static_cast<std::size_t>(n));
        if (!to.empty() && to[0] == '/')
            done = "/";
        // A link in the last place puts its target's last component there.
        if (last)
            fromLink = true;
        push(to);
    }
    path = done.empty() ? "." : done;
    if (::lstat(path.c_str(), &st) != 0)
        return {false, ErrorText(errno)};
    exists = true;
    return {};
}

// Gives the new file the owner, group and mode of the one it replaces, as
// far as the process may: a file it cannot give back to its owner (or
// group) becomes its own and loses the set-user-id and set-group-id bits,
// which would otherwise lend the old owner's rights to the new content.
void KeepOwnerAndMode(int fd, const struct stat& old) {
    mode_t mode = old.st_mode & 07777;
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
        mode &= ~mode_t{S_ISUID | S_ISGID};
        if (::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
            // The group is not the saver's: the new file has the saver's.
        }
    }
    if (::fchmod(fd, mode) != 0) {
        // The permissions set at creation stay.
    }
}

} // namespace

Outcome SaveFileSafely(const std::string& path, const std::function<bool(ByteSink&)>& produce) {
    // The file at the end of every link: a link that is the target itself
    // stays, and what it points at is replaced.
    std::string target = path;
    struct stat st {};
    bool exists = false;
    if (const Outcome resolved = ResolveLinks(target, st, exists); !resolved.ok)
        return resolved;
    // A name ending in '/' names a folder, as the kernel reads it.
    if (path.back() == '/' && !(exists && S_ISDIR(st.st_mode)))
        return {false, ErrorText(exists ? ENOTDIR : ENOENT)};
    if (exists) {
        if (S_ISDIR(st.st_mode))
            return {false, ErrorText(EISDIR)};
        if (!S_ISREG(st.st_mode))
            return {false, "not a regular file; it is left as it is"};
        // Renaming would replace a file that could not be opened for writing.
        if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
            return {false, ErrorText(errno)};
    }

    RemoveStaleTemporaries(FolderOf(target));
    TemporaryFile tmp(target);
    const int fd = tmp.Fd();
    if (fd < 0)
        return {false, ErrorText(errno)};
    // The old file's readers and no others may see the new bytes.
    if (exists)
        if (::fchmod(fd, st.st_mode & 0777) != 0) {
            // Keeping the old permissions is a courtesy; the save goes on.
        }

    FdSink sink(fd);
    const bool written = produce(sink);
    int error = written ? 0 : (sink.Error() ? sink.Error() : EIO);
    // After the writes, which would clear the set-id bits of a file that is
    // not root's.
    if (error == 0 && exists)
        KeepOwnerAndMode(fd, st);
    // The bytes reach the disk before the rename makes them the file, so
    // that a crash leaves the old content or the new, never an empty file.
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (error == 0)
        error = tmp.Replace(target);
    if (error != 0)
        return {false, ErrorText(error)};
    SyncFolderOf(target);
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
