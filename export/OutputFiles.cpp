#include "export/OutputFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "rundata/SystemFiles.h"

int ReplaceableError(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? 0 : errno;
    if (S_ISDIR(st.st_mode)) return EISDIR;
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) return EINVAL;
    // Opening for writing (without truncating) asks the system whether we may write it.
    const TFileHandle file(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    return file.IsOpen() ? 0 : errno;
}

std::string CreateTemporaryBeside(const std::string& path) {
    constexpr int Attempts = 100;
    for (int n = 1; n <= Attempts; ++n) {
        const std::string name = path + ".part" + (n > 1 ? std::to_string(n) : std::string());
        const TFileHandle file(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (file.IsOpen()) return name;
        if (errno != EEXIST) return {};
    }
    errno = EEXIST;
    return {};
}
