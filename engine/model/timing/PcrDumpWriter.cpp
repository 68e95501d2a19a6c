#include "engine/model/timing/PcrDumpWriter.h"


#include "engine/core/common/BoundedText.h"
#include "engine/core/common/OutputFolders.h"

namespace orv {

namespace {

constexpr char kHeader[] =
    "-----------------------------------------\n"
    "TS Byte Index\tPCR-Base\tPCR Extension\n"
    "-----------------------------------------\n\n";

// Appends the decimal digits of value at out; returns the end. (A row per PCR: no printf on the
// demux thread.)
char* appendDecimal(char* out, uint64_t value)
{
    char digits[20];
    int n = 0;
    do {
        digits[n++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0)
        *out++ = digits[--n];
    return out;
}

} // namespace

PcrDumpWriter::PcrDumpWriter(OutputFolders* folders) : folders_(folders)
{
    slots_.reserve(kMaxOpenFiles);
}

PcrDumpWriter::~PcrDumpWriter()
{
    closeAll();
}

void PcrDumpWriter::begin(const char* name)
{
    std::lock_guard lock(mutex_);
    name_ = boundedString(name, kMaxPathChars);
    enabled_ = true;
}

void PcrDumpWriter::closeAll()
{
    std::lock_guard lock(mutex_);
    for (auto& slot : slots_)
        slot->file.close();
    slots_.clear();
    entries_.fill(Entry{});
    for (std::string& path : paths_)
        path.clear();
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
    std::size_t open = 0;
    for (const auto& slot : slots_)
        open += slot->file.isOpen() ? 1 : 0;
    return open;
}

std::size_t PcrDumpWriter::takeSlot()
{
    if (slots_.size() < kMaxOpenFiles) {
        slots_.push_back(std::make_unique<Slot>());
        return slots_.size() - 1;
    }
    std::size_t oldest = 0;
    for (std::size_t i = 1; i < slots_.size(); ++i)
        if (slots_[i]->lastUse < slots_[oldest]->lastUse)
            oldest = i;
    Slot& slot = *slots_[oldest];
    if (slot.file.isOpen() && !slot.file.close())
        entries_[slot.pid].state = State::Failed;
    entries_[slot.pid].slot = -1;
    return oldest;
}

void PcrDumpWriter::fail(uint16_t pid)
{
    Entry& entry = entries_[pid];
    if (entry.slot >= 0) {
        slots_[static_cast<std::size_t>(entry.slot)]->file.close();
        entry.slot = -1;
    }
    entry.state = State::Failed;
}

DumpFile* PcrDumpWriter::fileOf(uint16_t pid)
{
    Entry& entry = entries_[pid];
    if (entry.state == State::Failed)
        return nullptr;
    if (entry.slot >= 0) {
        Slot& slot = *slots_[static_cast<std::size_t>(entry.slot)];
        slot.lastUse = ++useCounter_;
        return &slot.file;
    }
    const bool first = entry.state == State::Untried;
    if (first) {
        std::string folder = folders_ != nullptr ? folders_->pcrPath(name_, pid) : std::string();
        if (folder.empty()) {
            entry.state = State::Failed;
            return nullptr;
        }
        if (folder.back() != '/')
            folder += '/';
        paths_[pid] = folder + kFileName;
        if (paths_[pid].size() > kMaxPathChars) {
            entry.state = State::Failed;
            return nullptr;
        }
    }
    const std::size_t index = takeSlot();
    Slot& slot = *slots_[index];
    slot.pid = pid;
    slot.lastUse = ++useCounter_;
    if (!slot.file.open(paths_[pid], !first)) {
        entry.state = State::Failed;
        return nullptr;
    }
    entry.slot = static_cast<int8_t>(index);
    entry.state = State::Written;
    if (first && !slot.file.write(kHeader, sizeof kHeader - 1)) {
        fail(pid);
        return nullptr;
    }
    return &slot.file;
}

int PcrDumpWriter::write(uint16_t pid, uint64_t position, uint32_t baseHigh, uint8_t baseLowBit, uint16_t extension)
{
    if (pid >= 8192)
        return 0;
    std::lock_guard lock(mutex_);
    if (!enabled_)
        return 0;
    DumpFile* file = fileOf(pid);
    if (file == nullptr)
        return 0;
    const uint64_t base = (uint64_t(baseHigh) << 1) | (baseLowBit & 1u);
    // "%llu\t%llu\t%u\n": position, the whole 33-bit base, the 9-bit extension.
    char row[64];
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
