// SPDX-License-Identifier: MIT
#include "lexicon/cache_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "i18n/messages.h"

namespace roz::lexicon {
namespace {

// The one temporary file a signal removes: claimed by one writer at a time
// (another writer in the same process goes unguarded; the next writer
// removes what it leaves). The handler only reads the name and calls
// async-signal-safe functions.
constexpr int kGuardedSignals[] = {SIGINT, SIGTERM};
enum GuardState : int { kFree, kClaimed, kArmed };
std::atomic<int> guard_state{kFree};
char guarded_name[4096];
struct sigaction previous_actions[2];
bool installed[2];

extern "C" void RemoveGuardedAndStop(int signal) {
    if (guard_state.load() == kArmed) ::unlink(guarded_name);
    // The default action (only a default one is ever replaced), taken again.
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    ::sigaction(signal, &default_action, nullptr);
    ::raise(signal);
}

// SIGINT and SIGTERM blocked in this thread for the lifetime of the object.
class BlockedSignals {
public:
    BlockedSignals() {
        sigset_t set;
        sigemptyset(&set);
        for (const int signal : kGuardedSignals) sigaddset(&set, signal);
        ::pthread_sigmask(SIG_BLOCK, &set, &saved_);
    }
    ~BlockedSignals() { ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }

private:
    sigset_t saved_;
};

// Makes the temporary file from `name_template` (ending in XXXXXX) and, when
// the guard is free and the name fits, has SIGINT and SIGTERM remove it
// (where their action is the default one: a program's own handler or an
// ignored signal stays as it is). Returns the descriptor or -1 (errno set).
int MakeGuardedTemporary(std::string& name_template, bool& guarded) {
    const BlockedSignals blocked;
    const int fd = ::mkstemp(name_template.data());
    if (fd < 0) return -1;
    int expected = kFree;
    guarded = name_template.size() < sizeof guarded_name &&
              guard_state.compare_exchange_strong(expected, kClaimed);
    if (!guarded) return fd;
    std::memcpy(guarded_name, name_template.c_str(), name_template.size() + 1);
    for (std::size_t i = 0; i < std::size(kGuardedSignals); ++i) {
        struct sigaction action {};
        action.sa_handler = RemoveGuardedAndStop;
        sigemptyset(&action.sa_mask);
        installed[i] = ::sigaction(kGuardedSignals[i], nullptr, &previous_actions[i]) == 0 &&
                       previous_actions[i].sa_handler == SIG_DFL &&
                       !(previous_actions[i].sa_flags & SA_SIGINFO) &&
                       ::sigaction(kGuardedSignals[i], &action, nullptr) == 0;
    }
    guard_state.store(kArmed);
    return fd;
}

void ReleaseGuard() {
    const BlockedSignals blocked;
    guard_state.store(kClaimed);
    for (std::size_t i = 0; i < std::size(kGuardedSignals); ++i) {
        if (installed[i]) ::sigaction(kGuardedSignals[i], &previous_actions[i], nullptr);
        installed[i] = false;
    }
    guard_state.store(kFree);
}

// mkdir -p with 0700 for the folders it makes, as the XDG rules ask.
int MakeFolders(const std::string& folder) {
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string prefix = folder.substr(0, slash);
        if (!prefix.empty() && ::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return errno;
        if (slash == std::string::npos) break;
    }
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) return errno;
    return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
}

std::string Folder(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Removes the temporary files of `path` in its folder: only while holding the
// lock, when no other writer is at work.
void RemoveStaleTemporaries(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string prefix =
        (slash == std::string::npos ? path : path.substr(slash + 1)) + ".new";
    DIR* folder = ::opendir(Folder(path).c_str());
    if (!folder) return;
    while (const dirent* entry = ::readdir(folder)) {
        if (std::string_view(entry->d_name).starts_with(prefix))
            ::unlinkat(::dirfd(folder), entry->d_name, 0);
    }
    ::closedir(folder);
}

}  // namespace

CacheReader::CacheReader(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        // ELOOP: a symbolic link; ENXIO: a socket. A file that cannot be
        // opened otherwise (no right to read it) is as good as missing: the
        // new cache replaces it where the folder lets it.
        kind_ = errno == ELOOP || errno == ENXIO ? Kind::Other : Kind::Missing;
        return;
    }
    struct stat info {};
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
        kind_ = S_ISDIR(info.st_mode) ? Kind::Directory : Kind::Other;
        ::close(fd_);
        fd_ = -1;
        return;
    }
    kind_ = Kind::Regular;
}

CacheReader::~CacheReader() {
    if (fd_ >= 0) ::close(fd_);
}

CacheWriter::CacheWriter(const std::string& path, const Note& note) : path_(path) {
    if (const int error = MakeFolders(Folder(path_))) {
        Fail(error);
        return;
    }
    const std::string lock = path_ + ".lock";
    lock_fd_ = ::open(lock.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    struct stat info {};
    if (lock_fd_ >= 0 && (::fstat(lock_fd_, &info) != 0 || !S_ISREG(info.st_mode))) {
        ::close(lock_fd_);
        lock_fd_ = -1;
    }
    // Without a lock (a read-only folder, a link at the lock's name) the
    // writer still writes safely; only the work may be done twice.
    if (lock_fd_ < 0) return;
    if (::flock(lock_fd_, LOCK_EX | LOCK_NB) == 0) return;
    if (errno != EWOULDBLOCK) {
        ::close(lock_fd_);
        lock_fd_ = -1;
        return;
    }
    if (note) {
        note(i18n::Format(i18n::Tr("waiting for another program that is building the index in %s"),
                          {path_}));
    }
    waited_ = true;
    while (::flock(lock_fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
}

CacheWriter::~CacheWriter() {
    RemoveTemporary();
    if (lock_fd_ >= 0) ::close(lock_fd_);
}

bool CacheWriter::Prepare() {
    if (!failure_.empty()) return false;
    if (lock_fd_ >= 0) RemoveStaleTemporaries(path_);
    std::string name = path_ + ".newXXXXXX";
    fd_ = MakeGuardedTemporary(name, guarded_);
    if (fd_ < 0) {
        Fail(errno);
        return false;
    }
    temporary_ = std::move(name);
    return true;
}

bool CacheWriter::Commit(std::string_view bytes) {
    if (fd_ < 0) return false;
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            Fail(n < 0 ? errno : ENOSPC);
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        Fail(errno);
        return false;
    }
    if (::rename(temporary_.c_str(), path_.c_str()) != 0) {
        Fail(errno);
        return false;
    }
    temporary_.clear();
    if (guarded_) ReleaseGuard();
    guarded_ = false;
    return true;
}

void CacheWriter::Fail(int error) {
    failure_ = std::strerror(error);
    RemoveTemporary();
}

void CacheWriter::RemoveTemporary() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
    if (guarded_) ReleaseGuard();
    guarded_ = false;
}

}  // namespace roz::lexicon
