#include "engine/core/common/OutputFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

#include "engine/core/common/PathHelpers.h"

namespace orv {

namespace {

// Longest file name (one path component) the file systems the engine writes to accept.
constexpr std::size_t kMaxFileNameBytes = 255;
constexpr std::string_view kTemporarySuffix = ".part";
// Separates the kept start of a temporary's name from its varying part: a character every file
// system the output may go to accepts (FAT and exFAT, on the drives captures come on, refuse a
// backslash). A final name of the temporaries' form is refused by create(), so none can clash.
constexpr char kTemporaryMark = '~';
constexpr std::size_t kUniqueChars = 6;
// Names tried before the folder is taken to refuse new files (each clash is a one in 56 billion
// chance unless something fills the folder with temporaries).
constexpr int kCreateAttempts = 100;
constexpr std::string_view kReservedNameReason = "name of the form of a temporary file";
constexpr std::string_view kEndingReason = "the program is ending";
// Characters of a long path shown in a report.
constexpr std::size_t kShownPathChars = 200;

std::mutex& reporterLock()
{
    static std::mutex lock;
    return lock;
}

OutputFailureReporter*& connectedReporter()
{
    static OutputFailureReporter* reporter = nullptr;
    return reporter;
}

// The longest start of text of at most n bytes that ends on a character boundary: never half of a
// UTF-8 sequence.
std::size_t utf8Prefix(std::string_view text, std::size_t n)
{
    if (n >= text.size())
        return text.size();
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return n;
}

// How much of a file's name starts the name of its temporary: as much as keeps that name, with
// its tilde, its varying part of uniqueChars characters and ".part", within a file name's limit.
std::size_t keptNameStart(std::string_view name, std::size_t uniqueChars)
{
    return utf8Prefix(name, kMaxFileNameBytes - 1 - uniqueChars - kTemporarySuffix.size());
}

std::string shownPath(std::string_view path)
{
    if (path.size() <= kShownPathChars)
        return std::string(path);
    return std::string(path.substr(0, utf8Prefix(path, kShownPathChars))) + "...";
}

std::string systemReason(int error)
{
    char text[256];
    // The GNU strerror_r gives its text as the result; the POSIX one fills the buffer.
#if defined(_GNU_SOURCE) && !defined(__APPLE__)
    return std::string(strerror_r(error, text, sizeof text));
#else
    return strerror_r(error, text, sizeof text) == 0 ? std::string(text) : "error " + std::to_string(error);
#endif
}

// The characters of a temporary's varying part: ASCII letters and digits, whatever the locale.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

bool isUniqueChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// The temporaries of this process that are neither named nor removed yet: what the process removes
// when it ends (a program closed while its scan still saves ends without waiting for the save). Made
// once and never destroyed: engine threads may still be writing while the process exits. Only the
// end of the process reads it: what a scan's sweep leaves alone is decided by the folders scans
// hold (ScanFolderClaim), for the scans of this process as for those of any other.
struct LiveTemporaries {
    // Held shared while a temporary is created and registered, exclusively once the process ends,
    // so that none is created after the last removal.
    std::shared_timed_mutex gate;
    std::atomic<bool> gateTaken{false};
    std::mutex lock;
    // Each temporary's path, with the process that made it (a forked child inherits the table but
    // none of the files are its own).
    std::unordered_map<std::string, pid_t> paths;
    bool ended = false;
};

// How long an ending process waits for a temporary being created (on a hung network drive the
// system call may never return): after that it removes what it knows.
constexpr std::chrono::seconds kEndWaitForCreators{2};

LiveTemporaries& liveTemporaries()
{
    static LiveTemporaries* live = new LiveTemporaries;
    return *live;
}

void removeAtExit()
{
    removeLiveTemporaries();
}

// The process removes its temporaries when it exits, also by quick_exit (the desktop ends that way
// while a save goes on).
void removeTemporariesAtExit()
{
    static std::once_flag once;
    std::call_once(once, [] {
        liveTemporaries();
        std::atexit(removeAtExit);
        std::at_quick_exit(removeAtExit);
    });
}

void forgetTemporary(const std::string& path)
{
    LiveTemporaries& live = liveTemporaries();
    std::lock_guard guard(live.lock);
    live.paths.erase(path);
}

// The varying part of a temporary's name: letters and digits from a generator of each thread,
// seeded once from the system's entropy (names only; no output depends on them).
std::string uniqueChars()
{
    thread_local std::mt19937_64 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kAlphabet - 2);
    std::string chars(kUniqueChars, '0');
    for (char& c : chars)
        c = kAlphabet[pick(generator)];
    return chars;
}

} // namespace

void connectOutputFailureReporter(OutputFailureReporter* reporter)
{
    std::lock_guard lock(reporterLock());
    connectedReporter() = reporter;
}

void disconnectOutputFailureReporter(OutputFailureReporter* reporter)
{
    std::lock_guard lock(reporterLock());
    if (connectedReporter() == reporter)
        connectedReporter() = nullptr;
}

void reportFileNotWritten(std::string_view path, std::string_view reason)
{
    const std::string shown = shownPath(path);
    // The lock also keeps a reporter from being disconnected while it reports.
    std::lock_guard lock(reporterLock());
    std::printf("orvane: File not written: %s (%.*s)\n", shown.c_str(), static_cast<int>(reason.size()),
                reason.data());
    std::fflush(stdout);
    if (OutputFailureReporter* reporter = connectedReporter())
        reporter->fileNotWritten(shown, reason);
}

std::string outputTemporaryPath(std::string_view path, std::string_view unique)
{
    const std::size_t slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    const std::string_view name = path.substr(nameStart);
    std::string temporary(path.substr(0, nameStart + keptNameStart(name, unique.size())));
    temporary += kTemporaryMark;
    temporary += unique;
    temporary += kTemporarySuffix;
    return temporary;
}

bool isTemporaryFileName(std::string_view name)
{
    const std::size_t tail = 1 + kUniqueChars + kTemporarySuffix.size();
    if (name.size() < tail || !name.ends_with(kTemporarySuffix))
        return false;
    const std::string_view varying = name.substr(name.size() - tail, 1 + kUniqueChars);
    return varying[0] == kTemporaryMark && std::all_of(varying.begin() + 1, varying.end(), isUniqueChar);
}

bool isTemporaryFileNameOf(std::string_view name, std::string_view finalName)
{
    return isTemporaryFileName(name) &&
           name.substr(0, name.size() - (1 + kUniqueChars + kTemporarySuffix.size())) ==
               finalName.substr(0, keptNameStart(finalName, kUniqueChars));
}

void removeLiveTemporaries()
{
    LiveTemporaries& live = liveTemporaries();
    // Taken for good, once: the process is ending. A creator that does not come back in time
    // finds the table ended and removes its own file.
    if (!live.gateTaken.exchange(true))
        (void)live.gate.try_lock_for(kEndWaitForCreators);
    std::lock_guard guard(live.lock);
    live.ended = true;
    const pid_t self = ::getpid();
    for (const auto& [path, owner] : live.paths)
        if (owner == self)
            ::unlink(path.c_str());
    live.paths.clear();
}

std::unique_ptr<OutputFile> OutputFile::create(std::string_view path)
{
    return createIn(-1, path, 0);
}

std::unique_ptr<OutputFile> OutputFile::createIn(int folderFd, std::string_view path, std::size_t nameStart)
{
    if (path.empty())
        return nullptr;
    const std::size_t slash = path.rfind('/');
    if (isTemporaryFileName(path.substr(slash == std::string_view::npos ? 0 : slash + 1))) {
        reportFileNotWritten(path, kReservedNameReason);
        return nullptr;
    }
    removeTemporariesAtExit();
    LiveTemporaries& live = liveTemporaries();
    // Once the process ends nothing is begun; the ending thread itself must not wait for the gate
    // it holds.
    if (live.gateTaken.load()) {
        reportFileNotWritten(path, kEndingReason);
        return nullptr;
    }
    std::shared_lock creating(live.gate);
    // A fresh name each try, created exclusively: an existing file, whatever its name, is never
    // opened for writing here.
    int error = EEXIST;
    for (int attempt = 0; attempt < kCreateAttempts && error == EEXIST; ++attempt) {
        std::string temporary = outputTemporaryPath(path, uniqueChars());
        const int fd = ::openat(folderFd >= 0 ? folderFd : AT_FDCWD, temporary.c_str() + nameStart,
                                O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            error = errno;
            continue;
        }
        {
            std::lock_guard guard(live.lock);
            if (!live.ended) {
                live.paths.emplace(temporary, ::getpid());
                return std::unique_ptr<OutputFile>(
                    new OutputFile(std::string(path), std::move(temporary), fd, folderFd, nameStart));
            }
        }
        // The process is ending and has removed its temporaries already.
        ::close(fd);
        ::unlinkat(folderFd >= 0 ? folderFd : AT_FDCWD, temporary.c_str() + nameStart, 0);
        reportFileNotWritten(path, kEndingReason);
        return nullptr;
    }
    // A missing folder that could not be made says why it could not.
    std::string folder;
    if (const int folderError = error == ENOENT ? folderCreationError(path, &folder) : 0; folderError != 0) {
        reportFileNotWritten(path, "folder " + shownPath(folder) + " not made: " + systemReason(folderError));
        return nullptr;
    }
    reportFileNotWritten(path, systemReason(error));
    return nullptr;
}

std::unique_ptr<char[]> OutputFile::newBuffer()
{
    // Not cleared: only the bytes written into it are ever read, and many files are far smaller
    // than the buffer (a region bitmap is a few KiB), so clearing it would cost more than the file.
    return std::make_unique_for_overwrite<char[]>(kBufferSize);
}

OutputFile::OutputFile(std::string path, std::string temporaryPath, int fd, int folderFd, std::size_t nameStart)
    : path_(std::move(path)),
      temporaryPath_(std::move(temporaryPath)),
      folderFd_(folderFd),
      nameStart_(nameStart),
      fd_(fd),
      buffer_(newBuffer())
{
}

int OutputFile::folder() const
{
    return folderFd_ >= 0 ? folderFd_ : AT_FDCWD;
}

const char* OutputFile::temporaryName() const
{
    return temporaryPath_.c_str() + nameStart_;
}

OutputFile::~OutputFile()
{
    if (fd_ >= 0)
        ::close(fd_);
    if (!done_ && !failed_) {
        ::unlinkat(folder(), temporaryName(), 0);
        forgetTemporary(temporaryPath_);
    }
}

void OutputFile::fail(int error)
{
    if (failed_)
        return;
    failed_ = true;
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    ::unlinkat(folder(), temporaryName(), 0);
    forgetTemporary(temporaryPath_);
    reportFileNotWritten(path_, systemReason(error));
}

bool OutputFile::writeOut(const char* bytes, std::size_t size)
{
    std::size_t written = 0;
    while (written < size) {
        const ssize_t n = ::write(fd_, bytes + written, size - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            fail(n < 0 ? errno : EIO);
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return true;
}

bool OutputFile::flushBuffer()
{
    if (!writeOut(buffer_.get(), used_))
        return false;
    used_ = 0;
    return true;
}

bool OutputFile::suspend()
{
    if (failed_ || done_)
        return false;
    if (fd_ < 0)
        return true;
    if (!flushBuffer() || !closeDescriptor())
        return false;
    buffer_.reset();
    return true;
}

bool OutputFile::closeDescriptor()
{
    const int fd = fd_;
    fd_ = -1;
    // On Linux an interrupted close has closed the file all the same.
    if (::close(fd) != 0 && errno != EINTR) {
        fail(errno);
        return false;
    }
    return true;
}

bool OutputFile::resume()
{
    if (fd_ >= 0)
        return true;
    const int fd = ::openat(folder(), temporaryName(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) {
        fail(errno);
        return false;
    }
    fd_ = fd;
    buffer_ = newBuffer();
    used_ = 0;
    return true;
}

bool OutputFile::write(const void* data, std::size_t size)
{
    if (failed_ || done_)
        return false;
    if (fd_ < 0 && !resume())
        return false;
    const char* bytes = static_cast<const char*>(data);
    // A block as large as the buffer (a writer's own buffer, a bitmap) goes to the file as it is,
    // after what the buffer holds: copying it into the buffer first gains nothing.
    if (size >= kBufferSize) {
        if (!flushBuffer() || !writeOut(bytes, size))
            return false;
        size_ += size;
        return true;
    }
    const std::size_t total = size;
    while (size > 0) {
        if (used_ == kBufferSize && !flushBuffer())
            return false;
        const std::size_t n = std::min(size, kBufferSize - used_);
        std::memcpy(buffer_.get() + used_, bytes, n);
        used_ += n;
        bytes += n;
        size -= n;
    }
    size_ += total;
    return true;
}

bool OutputFile::print(const char* format, ...)
{
    if (failed_ || done_ || format == nullptr)
        return false;
    char small[512];
    std::va_list args;
    va_start(args, format);
    std::va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    bool ok = length >= 0;
    if (ok && static_cast<std::size_t>(length) < sizeof small) {
        ok = write(small, static_cast<std::size_t>(length));
    } else if (ok) {
        std::vector<char> large(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(large.data(), large.size(), format, again);
        ok = write(large.data(), static_cast<std::size_t>(length));
    }
    va_end(again);
    return ok;
}

bool OutputFile::commit()
{
    if (failed_ || done_)
        return false;
    if (fd_ < 0 && !resume())
        return false;
    if (!flushBuffer() || !closeDescriptor())
        return false;
    if (::renameat(folder(), temporaryName(), folder(), path_.c_str() + nameStart_) != 0) {
        fail(errno);
        return false;
    }
    done_ = true;
    forgetTemporary(temporaryPath_);
    return true;
}

OutputFolder::OutputFolder(std::string path) : path_(std::move(path))
{
    // O_PATH: the folder is only named through, never read (where the system has it).
#ifdef O_PATH
    fd_ = ::open(path_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
#else
    fd_ = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#endif
}

OutputFolder::~OutputFolder()
{
    if (fd_ >= 0)
        ::close(fd_);
}

std::unique_ptr<OutputFile> OutputFolder::create(std::string_view name) const
{
    std::string path;
    path.reserve(path_.size() + 1 + name.size());
    path += path_;
    path += '/';
    path += name;
    // A name with a folder of its own, or a folder that could not be opened: the whole path.
    if (fd_ < 0 || name.empty() || name.find('/') != std::string_view::npos)
        return OutputFile::create(path);
    return OutputFile::createIn(fd_, path, path_.size() + 1);
}

} // namespace orv
