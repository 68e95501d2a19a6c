/*
 * Turns each delivered section into text, appends it to the file of its table_id and keeps the
 * counts that other threads read. onSection() finds or makes the writer, formats into the shared
 * text_ buffer before the file lock is taken, then hands the text over; countSection() takes the
 * same route without the text. The worker alone adds writers and publishes them through atomic
 * slots, which the listing and closing routines walk.
 */
#include "engine/handlers/sections/SectionDumpTables.h"

#include "engine/core/common/OutputFile.h"
#include "engine/core/filters/SectionAccessor.h"
#include "engine/handlers/sections/SectionDumpText.h"

namespace orv {

// folder is kept by reference and must outlive the writer; SectionDumpTables declares folder_
// before owned_, so the string is destroyed after the writers.
SectionTextWriter::SectionTextWriter(uint8_t tableId, const std::string& folder, OpenFileBudget& budget)
    : tableId_(tableId), folder_(folder), budget_(budget)
{
}

SectionTextWriter::~SectionTextWriter()
{
    close();
}

void SectionTextWriter::write(const std::string& text, uint16_t tableIdExtension)
{
    {
        std::lock_guard lock(fileMutex());
        if (!file_ && !openTried_ && !folder_.empty()) {
            // One try per opening: a file that cannot be made leaves its sections counted only.
            openTried_ = true;
            // Room in the budget is claimed before the file opens, and given back below when it
            // could not be made.
            budget_.reserve(*this);
            file_ = OutputFile::create(sectionDumpPath(folder_, tableId_));
            if (file_) {
                std::string header;
                appendDumpHeader(header, tableId_);
                file_->write(header);
            } else {
                budget_.release(*this);
            }
        }
        if (file_) {
            if (file_->isSuspended())
                budget_.reserve(*this);  // the write below opens it again
            file_->write(text);
            if (file_->failed())
                budget_.release(*this);
            budget_.touch(*this);
        }
    }
    // Counted outside the lock and whatever became of the file, so the totals show sections
    // received, not sections stored.
    count(tableIdExtension);
}

void SectionTextWriter::count(uint16_t tableIdExtension)
{
    sections_.fetch_add(1, std::memory_order_relaxed);
    lastExtension_.store(tableIdExtension, std::memory_order_relaxed);
}

void SectionTextWriter::close()
{
    std::lock_guard lock(fileMutex());
    if (file_) {
        if (file_->isSuspended())
            budget_.reserve(*this);  // committing opens it once more
        file_->commit();
        file_.reset();
    }
    budget_.release(*this);
    // Lets the next section try again, even after an earlier opening failed; the counts are kept.
    openTried_ = false;
}

SectionDumpTables::SectionDumpTables(std::string folder, OpenFileBudget& budget)
    : folder_(std::move(folder)), budget_(budget)
{
}

SectionDumpTables::~SectionDumpTables()
{
    closeAll();
}

SectionTextWriter& SectionDumpTables::writerFor(uint8_t tableId)
{
    // Relaxed is enough as only this thread stores into the slots; the release store below pairs
    // with the acquire loads in writer() and closeAll(), so a reader finds a fully built writer.
    SectionTextWriter* writer = writers_[tableId].load(std::memory_order_relaxed);
    if (writer == nullptr) {
        owned_.push_back(std::make_unique<SectionTextWriter>(tableId, folder_, budget_));
        writer = owned_.back().get();
        writers_[tableId].store(writer, std::memory_order_release);
    }
    return *writer;
}

void SectionDumpTables::onSection(const SectionAccessor& section)
{
    const uint8_t tableId = section.getTableId();
    SectionTextWriter& writer = writerFor(tableId);
    text_.clear();
    if (!folder_.empty())
        appendSectionText(text_, section);
    writer.write(text_, section.getTableIdExtension());
    if (observer_)
        observer_(tableId);
}

void SectionDumpTables::countSection(const SectionAccessor& section)
{
    writerFor(section.getTableId()).count(section.getTableIdExtension());
}

void SectionDumpTables::closeAll()
{
    // Walks the slots rather than owned_, which belongs to the worker thread.
    for (std::atomic<SectionTextWriter*>& slot : writers_)
        if (SectionTextWriter* writer = slot.load(std::memory_order_acquire))
            writer->close();
}

uint32_t SectionDumpTables::sectionCount() const
{
    uint32_t total = 0;
    for (int tableId = 0; tableId < 256; ++tableId)
        if (const SectionTextWriter* w = writer(tableId))
            total += w->getSectionCount();
    return total;
}

template <class T, class Value>
int SectionDumpTables::listWritten(T* out, int max, Value value) const
{
    int written = 0;
    // A null out or a max of 0 or less gives 0. With sections on 0x00, 0x02 and 0x42 and a max of
    // 2, the first two are listed.
    for (int tableId = 0; tableId < 256 && out != nullptr && written < max; ++tableId) {
        const SectionTextWriter* w = writer(tableId);
        if (w != nullptr && w->getSectionCount() > 0)
            out[written++] = value(*w);
    }
    return written;
}

int SectionDumpTables::listTableIds(uint8_t* out, int max) const
{
    return listWritten(out, max, [](const SectionTextWriter& w) { return w.getTableId(); });
}

int SectionDumpTables::listTableIdExtensions(uint16_t* out, int max) const
{
    return listWritten(out, max, [](const SectionTextWriter& w) { return w.getLastTableIdExtension(); });
}

}  // namespace orv
