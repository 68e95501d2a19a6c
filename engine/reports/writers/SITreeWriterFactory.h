#pragma once
// Makes the tree writer of every table kind, of a descriptor loop, of one descriptor and of a
// descriptor's content, for the SI tree report. Each writer it makes is released by its user.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class AitTable;
class BatTable;
class CatTable;
class DescriptorAccessor;
class DescriptorIterator;
class EitTable;
class EngineSettings;
class NitTable;
class PatTable;
class PmtTable;
class RctTable;
class SdtTable;
class TdtTotTable;

class SITreeWriterFactory {
public:
    explicit SITreeWriterFactory(const EngineSettings* settings) : settings_(settings) {}

    // The writer of one table, which stays the caller's and must outlive the writer; null for a
    // null table or when memory runs out.
    TreeWriterPtr newPatWriter(PatTable* table) const;
    TreeWriterPtr newCatWriter(CatTable* table) const;
    TreeWriterPtr newPmtWriter(PmtTable* table) const;
    TreeWriterPtr newSdtWriter(SdtTable* table) const;
    TreeWriterPtr newNitWriter(NitTable* table) const;
    TreeWriterPtr newBatWriter(BatTable* table) const;
    TreeWriterPtr newTimeTableWriter(TdtTotTable* table) const;
    TreeWriterPtr newEitWriter(EitTable* table) const;
    TreeWriterPtr newAitWriter(AitTable* table) const;
    TreeWriterPtr newRctWriter(RctTable* table) const;

    // A "DescriptorLoop" writer over iterator (null: an empty loop element). tableId 0x74 (AIT)
    // switches off specifier tracking and selects the AIT names and contents.
    TreeWriterPtr newDescriptorLoopWriter(uint8_t tableId, DescriptorIterator* iterator) const;
    // The writer of one descriptor; null without descriptor or settings.
    TreeWriterPtr newDescriptorTreeWriter(uint8_t tableId, uint32_t formatIdentifier,
                                          uint32_t privateDataSpecifier,
                                          DescriptorAccessor* descriptor) const;
    // The writer of a descriptor's content: the writer of its decoded kind, else its bytes.
    // Content writers walk the accessor's loops, so they take it as the parser made it.
    TreeWriterPtr newDescriptorContentWriter(uint32_t formatIdentifier, uint32_t privateDataSpecifier,
                                             DescriptorAccessor* descriptor) const;
    // The content of a descriptor of an AIT: bytes below tag 0x80, none from 0x80 on.
    TreeWriterPtr newAitDescriptorContentWriter(uint32_t privateDataSpecifier,
                                                DescriptorAccessor* descriptor) const;

    const EngineSettings* settings() const { return settings_; }

private:
    const EngineSettings* settings_;
};

}  // namespace orv
