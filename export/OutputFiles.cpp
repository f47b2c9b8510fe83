#include "export/OutputFiles.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <random>
#include <thread>

#include "rundata/SystemFiles.h"

namespace {

// The temporary files the process is writing: a stop signal removes them. Renames into place
// hold the lock, so that a signal never comes between the renames of one video's files.
std::mutex temporariesLock;
std::vector<std::string> temporaries;

void Forget(const std::string& temporary) {
    const auto it = std::find(temporaries.begin(), temporaries.end(), temporary);
    if (it != temporaries.end()) temporaries.erase(it);
}

// "." + 8 hexadecimal digits + ".part"
constexpr std::size_t SuffixLength = 14;

std::string RandomSuffix() {
    thread_local std::mt19937_64 generator{std::random_device{}()};
    char text[SuffixLength + 1];
    std::snprintf(text, sizeof text, ".%08x.part", static_cast<unsigned>(generator()));
    return text;
}

// The file name of `path` cut to leave room for the suffix within the folder's name length, on a
// character boundary of its UTF-8 text.
std::string ShortenedName(const std::string& name) {
    constexpr std::size_t Room = NAME_MAX - SuffixLength;
    if (name.size() <= Room) return name;
    std::size_t cut = Room;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    return name.substr(0, cut);
}

// An exclusive lock on the folder of `path`, held while it lives (by every export of the program
// that puts files in place there).
class TFolderLock {
  public:
    explicit TFolderLock(const std::string& path) {
        const std::filesystem::path folder = std::filesystem::path(path).parent_path();
        folder_ = TFileHandle(
            ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (folder_.IsOpen())
            while (::flock(folder_.Get(), LOCK_EX) != 0 && errno == EINTR) {
            }
    }

  private:
    TFileHandle folder_;  // the lock goes with the descriptor
};

}  // namespace

int ReplaceableError(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? 0 : errno;
    if (S_ISDIR(st.st_mode)) return EISDIR;
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) return EINVAL;
    // Opening for writing (without truncating) asks the system whether we may write it.
    const TFileHandle file(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    return file.IsOpen() ? 0 : errno;
}

std::string ReplaceRefusal(const std::string& path) {
    const int error = ReplaceableError(path);
    if (error == 0) return {};
    const std::string why = error == EISDIR   ? "it is a folder"
                            : error == EINVAL ? "it is not a regular file"
                                              : SystemErrorText(error);
    return "Could not replace " + path + ": " + why;
}

std::string CreateTemporaryBeside(const std::string& path) {
    const std::filesystem::path output(path);
    const std::string base =
        (output.parent_path() / ShortenedName(output.filename().string())).string();
    constexpr int Attempts = 100;  // a clash of random names is already rare
    for (int n = 0; n < Attempts; ++n) {
        const std::string name = base + RandomSuffix();
        const TFileHandle file(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (file.IsOpen()) {
            const std::lock_guard<std::mutex> lock(temporariesLock);
            temporaries.push_back(name);
            return name;
        }
        if (errno != EEXIST) return {};
    }
    errno = EEXIST;
    return {};
}

void RemoveTemporary(const std::string& temporary) {
    if (temporary.empty()) return;
    const std::lock_guard<std::mutex> lock(temporariesLock);
    ::unlink(temporary.c_str());
    Forget(temporary);
}

bool PutInPlace(const std::vector<std::pair<std::string, std::string>>& files,
                const std::vector<std::string>& obsolete, std::string& error) {
    if (files.empty()) return true;
    const TFolderLock folder(files.front().second);
    const std::lock_guard<std::mutex> lock(temporariesLock);
    bool placed = true;
    int reason = 0;
    for (const auto& [temporary, path] : files) {
        // The rename also finds out a folder removed while the file was written.
        if (placed && ::rename(temporary.c_str(), path.c_str()) != 0) {
            reason = errno;
            error = "Cannot complete " + path + ": " + SystemErrorText(reason);
            placed = false;
        }
        if (!placed) ::unlink(temporary.c_str());
        Forget(temporary);
    }
    if (!placed) {
        errno = reason;  // for callers that report an error code
        return false;
    }
    for (const std::string& file : obsolete) {
        if (::unlink(file.c_str()) != 0 && errno != ENOENT) {
            if (placed)
                error = "Could not remove " + file +
                        ", a part of an earlier video: " + SystemErrorText(errno);
            placed = false;
        }
    }
    return placed;
}

bool PutInPlace(const std::string& temporary, const std::string& path, std::string& error) {
    return PutInPlace({{temporary, path}}, {}, error);
}

std::string InputNamedBy(const std::string& output, const std::vector<std::string>& inputs) {
    struct stat out {};
    if (::stat(output.c_str(), &out) != 0) return {};  // a new file is no input
    for (const std::string& input : inputs) {
        struct stat in {};
        if (!input.empty() && ::stat(input.c_str(), &in) == 0 && in.st_dev == out.st_dev &&
            in.st_ino == out.st_ino)
            return input;
    }
    return {};
}

void StopOnSignals() {
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGHUP);  // the terminal closed
    // Every thread started later inherits the mask; only the watcher takes the signals.
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    std::thread([stops] {
        int signal = 0;
        while (sigwait(&stops, &signal) != 0) {
        }
        // Held to the end: no file is put in place any more.
        temporariesLock.lock();
        for (const std::string& file : temporaries) ::unlink(file.c_str());
        ::_exit(128 + signal);
    }).detach();
}
