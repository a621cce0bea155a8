/*
 * Adds up the disk space of the engine's temporary files by walking this process's open
 * descriptors in /proc/self/fd. It keeps only those whose link target is an already-removed file
 * named "fb_..." and sums the blocks each one occupies. Without /proc the result is 0.
 */
#include "server/engine_temp.h"

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A descriptor's target that is one of the engine's temporary files: "<folder>/fb_<...>
// (deleted)".
bool isEngineTemp(std::string_view target) {
    constexpr std::string_view removed = " (deleted)";
    // The kernel appends " (deleted)" to the link target of a file that has been unlinked while
    // still open; only such files are counted.
    if (target.size() <= removed.size() || target.substr(target.size() - removed.size()) != removed)
        return false;
    const std::size_t slash = target.rfind('/');
    // Only the last path component is tested, so any folder can hold the file.
    return slash != std::string_view::npos && target.substr(slash + 1, 3) == "fb_";
}

} // namespace

std::uint64_t EngineTempBytes() {
    DIR* fds = ::opendir("/proc/self/fd");
    if (!fds)
        return 0;
    const int dir = ::dirfd(fds);
    std::uint64_t bytes = 0;
    while (const dirent* entry = ::readdir(fds)) {
        if (entry->d_name[0] == '.')
            continue;
        char target[512];
        // readlinkat does not add a terminating NUL. A result that fills the whole buffer may be
        // truncated, so that entry is skipped rather than misread.
        const ssize_t n = ::readlinkat(dir, entry->d_name, target, sizeof target);
        if (n <= 0 || std::size_t(n) == sizeof target ||
            !isEngineTemp(std::string_view(target, std::size_t(n))))
            continue;
        struct stat st {};
        // fstatat follows the descriptor link to the open file itself. st_blocks × 512 counts the
        // space actually allocated, which can differ from st_size for sparse files.
        if (::fstatat(dir, entry->d_name, &st, 0) == 0 && S_ISREG(st.st_mode))
            bytes += std::uint64_t(st.st_blocks) * 512;
    }
    ::closedir(fds);
    return bytes;
}
