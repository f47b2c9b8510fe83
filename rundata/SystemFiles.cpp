/*
 * Gives errno texts in the C locale, and lets TFileHandle close its descriptor once, whether
 * through move assignment, Close or the destructor.
 */
#include "rundata/SystemFiles.h"

#include <locale.h>
#include <string.h>
#include <unistd.h>

#include <cerrno>

std::string SystemErrorText(int error) {
    locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    // Without a C locale object only the number is given.
    std::string text = c ? strerror_l(error, c) : "error " + std::to_string(error);
    if (c) freelocale(c);
    return text;
}

TFileHandle& TFileHandle::operator=(TFileHandle&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

int TFileHandle::Close() {
    if (fd_ < 0) return 0;
    const int result = ::close(fd_);
    fd_ = -1;
    // fd_ is cleared even when close fails, so the descriptor is never closed a second time.
    return result == 0 ? 0 : errno;
}
