#pragma once
// The one way the engine writes a file into its output folders (SI tree documents, exports, PCR
// dumps, handler files, section dumps, carousel files).
//
// - The bytes go to a temporary file beside the final one; only commit() renames it to its real
//   name, once every byte has reached the file. A file that failed is removed, so what a user
//   finds under its real name is always complete.
// - A temporary's name is one no final name can take: "<start of the name>~<6 characters>.part"
//   (see isTemporaryFileName), made new for each file and created exclusively. create() refuses a
//   final name of that form, so writing one file never truncates or replaces another, whatever
//   names a stream brings ("a.part" beside "a").
// - Writes are buffered (64 KiB; a block at least that large goes straight to the file) and go
//   through the system's own calls, so a failure carries the system's reason (no space left,
//   read-only file system, ...).
// - The first failure of a file (cannot create, write error, full disk, close or rename error, or
//   a path that does not fit its limit) is reported once: one console line
//   "orvane: File not written: <path> (<reason>)" and, when the engine has connected one, the
//   process-wide OutputFailureReporter (the engine turns it into a "VIOLATIONS" row). Later writes
//   to a failed file do nothing and return false.
// - An OutputFile dropped without commit() removes its temporary silently: its owner gave up.
// - No temporary outlives the process: when it exits (exit() or quick_exit()), the temporaries of
//   files still being written are removed, and no new one is made after that (create() then gives
//   null, reported). One left by a process that could not (killed) is removed by the next scan
//   that writes that file's folder (ScanFolderClaim, which also keeps a scan's sweep away from
//   the files of every other scan).
//
// One OutputFile is used by one thread at a time; reports may come from any thread.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace orv {

// Where failed files are reported besides the console. The engine connects one at start.
class OutputFailureReporter {
public:
    virtual ~OutputFailureReporter() = default;
    // path is the file's real name; reason the system's text ("No space left on device").
    virtual void fileNotWritten(std::string_view path, std::string_view reason) = 0;
};

// Connects the process-wide reporter in place of any other (one engine per process).
void connectOutputFailureReporter(OutputFailureReporter* reporter);
// Disconnects reporter when it is the one connected; once this returns it is never called again.
void disconnectOutputFailureReporter(OutputFailureReporter* reporter);

// Reports a file that is not written at all (for one, a path beyond the engine's limit, found
// before any OutputFile is made): the console line and the connected reporter, as for a failed
// OutputFile. A long path is shown by its first 200 characters.
void reportFileNotWritten(std::string_view path, std::string_view reason);

class OutputFile {
public:
    static constexpr std::size_t kBufferSize = 64 * 1024;

    // Starts the file that commit() will put at path (its folder must exist). Null, reported, when
    // the temporary cannot be created; null, not reported, for an empty path.
    static std::unique_ptr<OutputFile> create(std::string_view path);

    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Appends bytes; false once the file has failed.
    bool write(const void* data, std::size_t size);
    bool write(std::string_view text) { return write(text.data(), text.size()); }
    // Appends a printf-style text of any length; false once the file has failed.
    bool print(const char* format, ...)
#if defined(__GNUC__) || defined(__clang__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;

    // Writes out the buffer, closes the file and gives it its real name. True when the complete
    // file is in place; false (reported, nothing left behind) when anything failed. Once only.
    bool commit();

    // For a writer that keeps many files going but only a few open (the PCR dumps): writes out the
    // buffer, closes the temporary without naming it and frees the buffer; false once the file
    // has failed. The next write or commit opens the temporary again to append (a failure to do
    // so is reported as any other).
    bool suspend();
    bool isSuspended() const { return fd_ < 0 && !failed_ && !done_; }

    bool failed() const { return failed_; }
    // The bytes written so far: the size of the file once committed.
    std::uint64_t size() const { return size_; }
    const std::string& path() const { return path_; }
    // Where the bytes are until commit().
    const std::string& temporaryPath() const { return temporaryPath_; }

private:
    friend class OutputFolder;

    // create(), with the system calls made relative to folderFd (none: -1) on the names from
    // nameStart on: path's part from nameStart is a name of that folder, without a '/'.
    static std::unique_ptr<OutputFile> createIn(int folderFd, std::string_view path, std::size_t nameStart);
    OutputFile(std::string path, std::string temporaryPath, int fd, int folderFd, std::size_t nameStart);
    // Where the names of the system calls start from (the folder, or the working directory).
    int folder() const;
    const char* temporaryName() const;
    static std::unique_ptr<char[]> newBuffer();
    // Writes bytes to the descriptor; false (reported) when that failed.
    bool writeOut(const char* bytes, std::size_t size);
    bool flushBuffer();
    // Opens a suspended temporary again for appending; false (reported) when it cannot be.
    bool resume();
    // Closes the temporary's descriptor; false (reported) when that failed.
    bool closeDescriptor();
    // Latches the first failure, reports it and removes the temporary.
    void fail(int error);

    std::string path_;
    std::string temporaryPath_;
    // The folder's descriptor (not owned; -1 for none) and where the names relative to it start
    // in path_ and temporaryPath_ (0 without a folder).
    int folderFd_;
    std::size_t nameStart_;
    int fd_;
    bool failed_ = false;
    bool done_ = false;
    // kBufferSize bytes; null while suspended.
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
    std::uint64_t size_ = 0;
};

// A folder that many files are written into, held open (a descriptor of the folder itself, no
// read or write access) so that each file is created, named and removed relative to it: the system
// then looks up one name per call instead of walking the whole path. The files and their failure
// reports are those of OutputFile::create(folder + "/" + name). A folder that cannot be opened (or
// a name holding a '/') falls back to the whole path. Every file made from it must be done with
// (committed or dropped) before the folder goes.
class OutputFolder {
public:
    explicit OutputFolder(std::string path);
    ~OutputFolder();
    OutputFolder(const OutputFolder&) = delete;
    OutputFolder& operator=(const OutputFolder&) = delete;

    const std::string& path() const { return path_; }
    // OutputFile::create(path() + "/" + name).
    std::unique_ptr<OutputFile> create(std::string_view name) const;

private:
    std::string path_;
    int fd_ = -1;
};

// A temporary name beside path, with unique (6 characters) as its varying part: the file name's
// start (as much as keeps the name within the 255 bytes a file system allows, cut between
// characters), a tilde, unique and ".part".
std::string outputTemporaryPath(std::string_view path, std::string_view unique);
// Whether a file name (one path component) has the form of a temporary's name: a tilde, six ASCII
// letters or digits and ".part" at its end.
bool isTemporaryFileName(std::string_view name);
// Whether a file name is one that a temporary of the file finalName (one path component) takes:
// the form above, after the start of finalName that outputTemporaryPath keeps.
bool isTemporaryFileNameOf(std::string_view name, std::string_view finalName);

// Removes the temporary of every file of this process still being written, and makes create()
// refuse from then on: the process is ending. Runs by itself at exit() and quick_exit().
void removeLiveTemporaries();

}  // namespace orv
