/*
 * Writes PCR rows into one text file per PID while holding only a bounded number of files open.
 * write formats a row and asks fileOf for the file, which is created with its header on the first
 * row or listed as open again after a suspension. open_ holds the PIDs that count against the
 * bound, and lastUse decides which of them is suspended next. Rows are taken only between begin
 * and closeAll. The public methods lock the mutex, which is not recursive, so the private helpers
 * expect it held and must not call them.
 */
#include "engine/model/timing/PcrDumpWriter.h"


#include "engine/core/common/BoundedText.h"
#include "engine/core/common/OutputFile.h"
#include "engine/core/common/OutputFolders.h"

namespace orv {

namespace {

constexpr char kHeader[] =
    "-----------------------------------------\n"
    "TS Byte Index\tPCR-Base\tPCR Extension\n"
    "-----------------------------------------\n\n";

// "00" to "99", two digits at a time.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Appends the decimal digits of value at out; returns the end. (A row per PCR: no printf on the
// demux thread.)
char* appendDecimal(char* out, uint64_t value)
{
    // Enough for the largest 64-bit value, which has 20 digits. The digits are filled in from the
    // back: 12345 gives 45, then 23, then the single 1.
    char digits[20];
    char* end = digits + sizeof digits;
    char* p = end;
    while (value >= 100) {
        const auto pair = static_cast<std::size_t>(value % 100) * 2;
        value /= 100;
        *--p = kDigitPairs[pair + 1];
        *--p = kDigitPairs[pair];
    }
    // One or two digits are left here. A value of 0 takes the else branch and still yields one
    // digit.
    if (value >= 10) {
        *--p = kDigitPairs[value * 2 + 1];
        *--p = kDigitPairs[value * 2];
    } else {
        *--p = char('0' + value);
    }
    while (p < end)
        *out++ = *p++;
    return out;
}

} // namespace

PcrDumpWriter::PcrDumpWriter(OutputFolders* folders) : folders_(folders)
{
    open_.reserve(kMaxOpenFiles);
}

PcrDumpWriter::~PcrDumpWriter()
{
    closeAll();
}

// Files of an earlier input stay in entries_ until closeAll, so closeAll must run before begin is
// given another name; otherwise PIDs already seen go on writing to their old files.
void PcrDumpWriter::begin(const char* name)
{
    std::lock_guard lock(mutex_);
    name_ = boundedString(name, kMaxPathChars);
    enabled_ = true;
}

void PcrDumpWriter::closeAll()
{
    std::lock_guard lock(mutex_);
    for (Entry& entry : entries_) {
        // Walks entries_ rather than open_, so that suspended files are committed too. The commit
        // must come before the entry is cleared, since dropping a file without it removes what was
        // written.
        if (entry.file)
            entry.file->commit();
        entry = Entry{};
    }
    open_.clear();
    name_.clear();
    enabled_ = false;
}

bool PcrDumpWriter::isEnabled() const
{
    std::lock_guard lock(mutex_);
    return enabled_;
}

std::size_t PcrDumpWriter::openFileCount() const
{
    std::lock_guard lock(mutex_);
    return open_.size();
}

void PcrDumpWriter::makeRoomForOneMore()
{
    if (open_.size() < kMaxOpenFiles)
        return;
    std::size_t oldest = 0;
    for (std::size_t i = 1; i < open_.size(); ++i)
        if (entries_[open_[i]].lastUse < entries_[open_[oldest]].lastUse)
            oldest = i;
    // Taken out of open_ before the suspension, so that fail finds nothing left to erase there if
    // it goes wrong.
    const uint16_t pid = open_[oldest];
    open_.erase(open_.begin() + static_cast<std::ptrdiff_t>(oldest));
    if (!entries_[pid].file->suspend())
        fail(pid);
}

// tried stays set, so fileOf returns null for this PID and its rows are dropped until closeAll.
void PcrDumpWriter::fail(uint16_t pid)
{
    Entry& entry = entries_[pid];
    entry.file.reset();  // removes what was written
    for (std::size_t i = 0; i < open_.size(); ++i)
        if (open_[i] == pid) {
            open_.erase(open_.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
}

OutputFile* PcrDumpWriter::fileOf(uint16_t pid)
{
    Entry& entry = entries_[pid];
    entry.lastUse = ++useCounter_;
    if (entry.file) {
        if (entry.file->isSuspended()) {
            // The PID is not in open_ at this point, so it cannot be chosen for suspension itself.
            makeRoomForOneMore();
            open_.push_back(pid);  // the write that follows opens it again
        }
        return entry.file.get();
    }
    if (entry.tried)
        return nullptr;
    // Set before the checks below, so that a failure in any of them is met once and not again on
    // every row.
    entry.tried = true;
    // Without a demultiplexed folder there is nowhere to write: nothing is opened.
    if (folders_ == nullptr || folders_->getDemultiplexedFolder().empty())
        return nullptr;
    std::string folder = folders_->pcrPath(name_, pid);
    if (folder.empty())
        return nullptr;
    if (folder.back() != '/')
        folder += '/';
    const std::string path = folder + kFileName;
    if (path.size() > kMaxPathChars) {
        reportFileNotWritten(path, "path too long");
        return nullptr;
    }
    makeRoomForOneMore();
    entry.file = OutputFile::create(path);
    if (!entry.file)
        return nullptr;
    // Listed before the header is written, so that fail can take it out again.
    open_.push_back(pid);
    if (!entry.file->write(kHeader, sizeof kHeader - 1)) {
        fail(pid);
        return nullptr;
    }
    return entry.file.get();
}

// Returns 0 whether the row was written or dropped: a failed dump does not disturb the measuring.
int PcrDumpWriter::write(uint16_t pid, uint64_t position, uint32_t baseHigh, uint8_t baseLowBit, uint16_t extension)
{
    if (pid >= 8192)
        return 0;
    std::lock_guard lock(mutex_);
    if (!enabled_)
        return 0;
    OutputFile* file = fileOf(pid);
    if (file == nullptr)
        return 0;
    // Widened before the shift so that the top bit survives: a baseHigh of 0x80000000 with a low
    // bit of 1 gives 4294967297.
    const uint64_t base = (uint64_t(baseHigh) << 1) | (baseLowBit & 1u);
    // "%llu\t%llu\t%u\n": position, the whole 33-bit base, the 9-bit extension.
    char row[64];
    // At most 20 + 10 + 3 digits, two tabs and a newline: 36 of the 64 bytes.
    char* end = appendDecimal(row, position);
    *end++ = '\t';
    end = appendDecimal(end, base);
    *end++ = '\t';
    end = appendDecimal(end, extension & 0x1FFu);
    *end++ = '\n';
    if (!file->write(row, static_cast<std::size_t>(end - row)))
        fail(pid);
    return 0;
}

} // namespace orv
