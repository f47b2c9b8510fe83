#include "export/OutputFiles.h"

#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

std::string SystemErrorText(int error) {
    // strerror follows LC_MESSAGES, which a Qt application sets from the user's locale.
    locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    std::string text = c ? strerror_l(error, c) : "error " + std::to_string(error);
    if (c) freelocale(c);
    return text;
}

int ReplaceableError(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? 0 : errno;
    if (S_ISDIR(st.st_mode)) return EISDIR;
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) return EINVAL;
    // Opening for writing (without truncating) asks the system whether we may write it.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno;
    ::close(fd);
    return 0;
}

std::string CreateTemporaryBeside(const std::string& path) {
    constexpr int Attempts = 100;
    for (int n = 1; n <= Attempts; ++n) {
        const std::string name = path + ".part" + (n > 1 ? std::to_string(n) : std::string());
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        if (errno != EEXIST) return {};
    }
    errno = EEXIST;
    return {};
}
