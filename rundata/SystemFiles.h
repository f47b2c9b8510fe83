#pragma once

#include <string>

// The few things every reader and writer of files needs from the system, in one place.

// The system's text for an errno value, in English whatever the user's locale (a Qt application
// sets LC_MESSAGES from it, and messages must read the same on every machine).
std::string SystemErrorText(int error);

// A file descriptor owned by one object: closed when the object goes, or earlier by Close, which
// reports the result (a write's last error may only show there).
class TFileHandle {
  public:
    TFileHandle() = default;
    explicit TFileHandle(int fd) : fd_(fd) {}
    ~TFileHandle() { Close(); }
    TFileHandle(const TFileHandle&) = delete;
    TFileHandle& operator=(const TFileHandle&) = delete;
    TFileHandle(TFileHandle&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    TFileHandle& operator=(TFileHandle&& other) noexcept;

    int Get() const { return fd_; }
    bool IsOpen() const { return fd_ >= 0; }
    // Closes the descriptor (if open): 0, or the errno value close reported.
    int Close();

  private:
    int fd_ = -1;
};
