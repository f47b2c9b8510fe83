#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace testsupport {

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

struct CommandResult {
    int ExitCode = -1;
    std::string Output;  // standard output
    std::string Errors;  // standard error
};

// Runs a program with arguments (no shell) and collects its output.
CommandResult RunCommand(const std::string& program, const std::vector<std::string>& args,
                         int timeoutMs = 120000);

// Runs one test of this test program in a fresh process, with `task` in the environment variable
// `variable` (for a test that must run alone, such as one that limits its own memory).
CommandResult RunTestAlone(const char* variable, const std::string& task, const std::string& test);

void WriteFile(const std::filesystem::path& path, const std::string& bytes);
std::string ReadFile(const std::filesystem::path& path);

// The number of video frames ffprobe decodes from a file, or -1 when it cannot read it.
int FfprobeFrames(const std::filesystem::path& file);

// What ffprobe reads of a file's first video stream, with its frames counted: codec_name,
// codec_tag_string, pix_fmt, width, height, avg_frame_rate, r_frame_rate, nb_read_frames, the
// colour fields, its tags as "TAG:name" and the container's format_name. Empty when ffprobe cannot
// read it.
std::map<std::string, std::string> FfprobeVideo(const std::filesystem::path& file);

// Runs `body` in a forked child whose files may not grow beyond `limit` bytes (writes past it fail
// with EFBIG rather than killing the child): a full disk made for real. Returns what the child's
// body returned.
std::string RunWithFileSizeLimit(unsigned long limit, const std::function<std::string()>& body);

// Path of one of the built programs (kestr2aviHD2, kestr2aviHD, kestr2avi).
std::string ProgramPath(const std::string& name);

}  // namespace testsupport
