#pragma once

// The 256 per-table_id writers of a section dumper and the routine that hands each section to the
// writer of its table_id. A writer counts every section it is given (also when its file could not
// be made) and writes it as text into "Table0x%x.txt" of the dumper's folder, made when its first
// section comes; the text of a section is formatted first and written in one piece. Files go
// through the engine's output-file path (a temporary name until closed) under an open-file budget,
// so however many table_ids a damaged stream shows, only a bounded number of files is open.
//
// Sections come on the dumper's worker thread; the counts may be read from any thread.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/common/OpenFileBudget.h"

namespace orv {

class OutputFile;
class SectionAccessor;

class SectionTextWriter final : public OpenFileBudget::Member {
public:
    // An empty folder makes a writer that counts and writes no file.
    SectionTextWriter(uint8_t tableId, const std::string& folder, OpenFileBudget& budget);
    ~SectionTextWriter();  // closes
    SectionTextWriter(const SectionTextWriter&) = delete;
    SectionTextWriter& operator=(const SectionTextWriter&) = delete;

    // text is the section's dump text, formatted by the caller.
    void write(const std::string& text, uint16_t tableIdExtension);
    // Counts a section that is not written.
    void count(uint16_t tableIdExtension);
    // Completes the file (it gets its real name); a later section starts it again.
    void close();

    uint8_t getTableId() const { return tableId_; }
    uint32_t getSectionCount() const { return sections_.load(std::memory_order_relaxed); }
    uint16_t getLastTableIdExtension() const { return lastExtension_.load(std::memory_order_relaxed); }

private:
    OutputFile* openFile() override { return file_.get(); }

    const uint8_t tableId_;
    const std::string& folder_;
    OpenFileBudget& budget_;
    std::unique_ptr<OutputFile> file_;  // under fileMutex()
    bool openTried_ = false;
    std::atomic<uint32_t> sections_{0};
    std::atomic<uint16_t> lastExtension_{0};
};

class SectionDumpTables {
public:
    SectionDumpTables(std::string folder, OpenFileBudget& budget);
    ~SectionDumpTables();
    SectionDumpTables(const SectionDumpTables&) = delete;
    SectionDumpTables& operator=(const SectionDumpTables&) = delete;

    // Called on the worker after each section is written, with its table_id (a test's slow disk);
    // set before the worker starts.
    using WriteObserver = std::function<void(uint8_t tableId)>;
    void setWriteObserver(WriteObserver observer) { observer_ = std::move(observer); }

    // The dumper's section routine (worker thread).
    void onSection(const SectionAccessor& section);
    // Counts a section, as onSection does, without writing it (worker thread).
    void countSection(const SectionAccessor& section);
    // Completes every file.
    void closeAll();

    uint32_t sectionCount() const;
    // The table_ids with at least one section, ascending, at most max; their number.
    int listTableIds(uint8_t* out, int max) const;
    // The table_id_extension of the last section of each of those table_ids, in the same order.
    int listTableIdExtensions(uint16_t* out, int max) const;
    const std::string& folder() const { return folder_; }

private:
    const SectionTextWriter* writer(int tableId) const { return writers_[tableId].load(std::memory_order_acquire); }
    // The writer of the table_id, made at its first section (worker thread).
    SectionTextWriter& writerFor(uint8_t tableId);
    // For each table_id with a section, ascending, while fewer than max: out[n++] = value(writer).
    template <class T, class Value>
    int listWritten(T* out, int max, Value value) const;

    const std::string folder_;
    OpenFileBudget& budget_;
    std::array<std::atomic<SectionTextWriter*>, 256> writers_{};
    std::vector<std::unique_ptr<SectionTextWriter>> owned_;  // worker thread
    std::string text_;  // the section being formatted (worker thread)
    WriteObserver observer_;
};

}  // namespace orv
