#include "coursemap/CourseMap.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <system_error>

#include "coursemap/NumberText.h"
#include "rundata/SystemFiles.h"

namespace {

constexpr std::string_view OpenTag = "<path>";
constexpr std::string_view CloseTag = "</path>";
constexpr char FieldSeparator = ',';
constexpr std::size_t ReadChunk = 1 << 16;

// The first two comma-separated fields of a line, or false when it has no comma. Cutting only
// these two keeps a line of millions of commas from becoming millions of pieces.
bool FirstTwoFields(std::string_view line, std::string_view& first, std::string_view& second) {
    const std::size_t comma = line.find(FieldSeparator);
    if (comma == std::string_view::npos) return false;
    first = line.substr(0, comma);
    second = line.substr(comma + 1);
    const std::size_t next = second.find(FieldSeparator);
    if (next != std::string_view::npos) second = second.substr(0, next);
    return true;
}

class TParser {
  public:
    void Line(std::string_view line) {
        if (!inside_) {
            if (line == OpenTag) {
                paths_.emplace_back();
                inside_ = true;
            }
            return;
        }
        if (line == CloseTag) {
            inside_ = false;
            return;
        }
        std::string_view lon, lat;
        if (!FirstTwoFields(line, lon, lat)) return;
        paths_.back().Points.push_back({SafeStrToFloat(lat), SafeStrToFloat(lon)});
    }

    std::vector<TPathRec> Finish() {
        for (TPathRec& p : paths_) p.Count = static_cast<std::int32_t>(p.Points.size());
        return std::move(paths_);
    }

  private:
    std::vector<TPathRec> paths_;
    bool inside_ = false;
};

std::string FileError(const char* what, const std::string& path, const std::string& reason) {
    return std::string(what) + " \"" + path + "\": " + reason;
}

// Reads the whole file, or returns false with a message naming it.
bool ReadWholeFile(const std::string& path, std::string& text, std::string& message) {
    // Non-blocking open: a named pipe chosen by mistake must not hang the program.
    const TFileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!file.IsOpen()) {
        message = FileError("Cannot open file", path, SystemErrorText(errno));
        return false;
    }
    struct stat st {};
    if (::fstat(file.Get(), &st) != 0) {
        message = FileError("Cannot open file", path, SystemErrorText(errno));
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        message = FileError("Cannot open file", path, "not a regular file");
        return false;
    }
    // Read straight into the text: the size is a hint (the file may change while it is read).
    std::size_t used = 0;
    text.resize(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 0) + ReadChunk);
    for (;;) {
        if (text.size() - used < ReadChunk) text.resize(text.size() * 2);
        const ssize_t got = ::read(file.Get(), text.data() + used, text.size() - used);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            message = FileError("Cannot read file", path, SystemErrorText(errno));
            return false;
        }
        used += static_cast<std::size_t>(got);
    }
    text.resize(used);
    return true;
}

}  // namespace

std::vector<TPathRec> ParseCourseMap(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    TParser parser;
    const std::size_t n = text.size();
    std::size_t start = 0;
    while (start < n) {
        std::size_t end = start;
        while (end < n && text[end] != '\r' && text[end] != '\n') ++end;
        parser.Line(text.substr(start, end - start));
        // CR LF is one line end; a lone CR or LF is one too. A final line end adds no empty line.
        if (end < n && text[end] == '\r' && end + 1 < n && text[end + 1] == '\n') ++end;
        start = end + 1;
    }
    return parser.Finish();
}

TCourseMapLoad LoadCourseMap(TModel& model, const std::string& path) {
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (status.type() == std::filesystem::file_type::not_found ||
        status.type() == std::filesystem::file_type::directory)
        return {TCourseMapStatus::NotFound, {}};

    model.PathRecs.clear();
    model.PathCount = 0;
    bool outOfMemory = false;
    try {
        std::string text, message;
        if (!ReadWholeFile(path, text, message)) return {TCourseMapStatus::Failed, message};
        model.PathRecs = ParseCourseMap(text);
    } catch (const std::bad_alloc&) {  // a file larger than the memory can hold
        outOfMemory = true;
    } catch (const std::length_error&) {
        outOfMemory = true;
    }
    if (outOfMemory) {
        model.PathRecs.clear();
        return {TCourseMapStatus::Failed,
                FileError("Cannot read file", path, SystemErrorText(ENOMEM))};
    }
    model.PathCount = static_cast<std::int32_t>(model.PathRecs.size());
    return {TCourseMapStatus::Loaded, {}};
}
