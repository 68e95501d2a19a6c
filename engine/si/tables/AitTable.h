#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/si/descriptors/DescriptorLoop.h"
#include "engine/si/tables/SectionSet.h"
#include "engine/si/tables/TableCache.h"
#include "engine/si/tables/TableObject.h"

namespace orv {

class AitTable;

// One application of an AIT, filled by the application loop.
class AitApplication {
public:
    uint8_t isTestApplication() const { return testApplication_; }
    uint16_t getApplicationType() const { return applicationType_; }
    uint32_t getOrganisationId() const { return organisationId_; }
    uint16_t getApplicationId() const { return applicationId_; }
    uint8_t getApplicationControlCode() const { return applicationControlCode_; }
    int reserved5() const { return 0; }
    // The application's descriptors as raw accessors; null when its loop is below 2 bytes.
    DescriptorIterator* getDescriptors();
    // Filtered by tag: the matching descriptors are counted, but (without typed accessors) each
    // next gives null.
    DescriptorIterator* getDescriptorsByTag(int tag, int extensionTag);

private:
    friend class AitTable;

    AitTable* table_ = nullptr;
    uint8_t testApplication_ = 0;
    uint16_t applicationType_ = 0;
    uint32_t organisationId_ = 0;
    uint16_t applicationId_ = 0;
    uint8_t applicationControlCode_ = 0;
    uint16_t descriptorsLoopLength_ = 0;
    uint32_t loopPosition_ = 0;  // of the 2-byte loop length field in the application loop
    DescriptorIterator iterator_;
};

// The application information table (table_id 0x74) of one AIT PID. Its descriptors are read
// without typed accessors. It has no clone and is not kept by any listener.
class AitTable : public SectionTable, private EntryReader<AitApplication> {
public:
    static constexpr size_t kCommonBufferSize = 2048;
    static constexpr size_t kApplicationBufferSize = 16384;

    AitTable(const SectionSet& sections, TableCache* cache);

    std::unique_ptr<TableObject> clone() const override { return nullptr; }
    bool equals(const TableObject*) const override { return false; }
    bool sameContent(const TableObject& other) const override;

    uint8_t isTestApplication() const { return testApplication_; }
    uint16_t getApplicationType() const { return applicationType_; }
    uint16_t getApplicationCount() const { return applicationCount_; }
    EntryIterator<AitApplication>* getApplicationLoop();
    int reserved15() const { return 0; }
    int unsupported16() const { return -1; }
    // The common descriptors as raw accessors; null when fewer than 2 bytes are kept.
    DescriptorIterator* getCommonDescriptors();
    DescriptorIterator* getCommonDescriptorsByTag(int tag, int extensionTag);

private:
    friend class AitApplication;

    void addSection(std::span<const uint8_t> section);
    void countApplications();
    AitApplication* readEntryAt(uint32_t& position) override;

    TableCache* cache_;
    std::unique_ptr<DescriptorLoop> loop_;
    DescriptorIterator commonIterator_;
    EntryIterator<AitApplication> applications_;
    AitApplication application_;
    uint8_t testApplication_ = 0;
    uint16_t applicationType_ = 0;
    uint16_t applicationCount_ = 0;
    std::vector<uint8_t> common_;        // 2-byte length, then the common descriptors
    std::vector<uint8_t> applicationLoop_;
};

std::unique_ptr<AitTable> newAitTable(const SectionSet& sections, TableCache* cache);

}  // namespace orv
