/*
 * Hands out the writers of a report level by level, from a whole table through a descriptor loop
 * and one descriptor to that descriptor's content. Except for the PAT writer, the table writers
 * receive this factory itself, as do the loop and descriptor writers, which gives them access to
 * the makers of the levels below. Content is chosen from the row table by descriptor kind, with
 * plain bytes as the fallback. The methods are const and change nothing in the factory, whose one
 * field is the settings pointer. A null result means there is nothing to write at that place.
 */
#include "engine/reports/writers/SITreeWriterFactory.h"

#include "engine/core/common/EngineSettings.h"
#include "engine/model/rules/DescriptorRuleDispatch.h"
#include "engine/reports/writers/descriptors/BytesTreeWriter.h"
#include "engine/reports/writers/descriptors/DescriptorContentWriterTable.h"
#include "engine/reports/writers/descriptors/DescriptorLoopWriter.h"
#include "engine/reports/writers/descriptors/DescriptorTreeWriter.h"
#include "engine/reports/writers/tables/AitTreeWriter.h"
#include "engine/reports/writers/tables/CatTreeWriter.h"
#include "engine/reports/writers/tables/EitTreeWriter.h"
#include "engine/reports/writers/tables/PatTreeWriter.h"
#include "engine/reports/writers/tables/PmtTreeWriter.h"
#include "engine/reports/writers/tables/RctTreeWriter.h"
#include "engine/reports/writers/tables/SdtTreeWriter.h"
#include "engine/reports/writers/tables/TimeTableTreeWriter.h"
#include "engine/reports/writers/tables/TransportStreamTreeWriters.h"
#include "engine/si/descriptors/DescriptorAccessor.h"
#include "engine/si/descriptors/DescriptorDispatch.h"

namespace orv {

namespace {

// Tags from 0x80 up are user private in MPEG and DVB signalling. The limit is used for AIT
// descriptors alone: tag 0x7F is still shown as bytes, tag 0x80 gets no content writer.
constexpr uint8_t kFirstUserPrivateTag = 0x80;

}  // namespace

// The null test has to come first, because the writer takes the table by reference; the other
// table makers follow the same pattern. This is the one table writer made without the factory.
TreeWriterPtr SITreeWriterFactory::newPatWriter(PatTable* table) const {
    if (table == nullptr) return nullptr;
    return makeTreeWriter<PatTreeWriter>(*table);
}

// Passing the factory lets the writer obtain further writers; no DvbNames is made for it.
TreeWriterPtr SITreeWriterFactory::newCatWriter(CatTable* table) const {
    if (table == nullptr) return nullptr;
    return makeTreeWriter<CatTreeWriter>(*table, *this);
}

// Besides the factory the writer gets a DvbNames created for it alone, whose ownership moves into
// it.
TreeWriterPtr SITreeWriterFactory::newPmtWriter(PmtTable* table) const {
    if (table == nullptr) return nullptr;
    return makeTreeWriter<PmtTreeWriter>(*table, *this, newDvbNames());
}

TreeWriterPtr SITreeWriterFactory::newSdtWriter(SdtTable* table) const {
    if (table == nullptr) return nullptr;
    return makeTreeWriter<SdtTreeWriter>(*table, *this, newDvbNames());
}

TreeWriterPtr SITreeWriterFactory::newNitWriter(NitTable* table) const {
    if (table == nullptr) return nullptr;
    return makeTreeWriter<NitTreeWriter>(*table, *this);
}

TreeWriterPtr SITreeWriterFactory::newBatWriter(BatTable* table) const {
    if (table == nullptr) return nullptr;
    return makeTreeWriter<BatTreeWriter>(*table, *this);
}

// One writer serves both the TDT and the TOT, which share the TdtTotTable type.
TreeWriterPtr SITreeWriterFactory::newTimeTableWriter(TdtTotTable* table) const {
    if (table == nullptr) return nullptr;
    return makeTreeWriter<TimeTableTreeWriter>(*table, *this);
}

TreeWriterPtr SITreeWriterFactory::newEitWriter(EitTable* table) const {
    if (table == nullptr) return nullptr;
    return makeTreeWriter<EitTreeWriter>(*table, *this, newDvbNames());
}

TreeWriterPtr SITreeWriterFactory::newAitWriter(AitTable* table) const {
    if (table == nullptr) return nullptr;
    return makeTreeWriter<AitTreeWriter>(*table, *this, newDvbNames());
}

TreeWriterPtr SITreeWriterFactory::newRctWriter(RctTable* table) const {
    if (table == nullptr) return nullptr;
    return makeTreeWriter<RctTreeWriter>(*table, *this, newDvbNames());
}

// Unlike the table makers there is no null test, since a null iterator is legal input here and is
// handed on unchanged.
TreeWriterPtr SITreeWriterFactory::newDescriptorLoopWriter(uint8_t tableId, DescriptorIterator* iterator) const {
    return makeTreeWriter<DescriptorLoopWriter>(*this, tableId, iterator);
}

TreeWriterPtr SITreeWriterFactory::newDescriptorTreeWriter(uint8_t tableId, uint32_t formatIdentifier,
                                                           uint32_t privateDataSpecifier,
                                                           DescriptorAccessor* descriptor) const {
    // The settings are tested together with the descriptor because getRawDescriptors() is called
    // through that pointer below.
    if (descriptor == nullptr || settings_ == nullptr) return nullptr;
    // The names are made before the writer, so a failed allocation gives null here and no writer
    // is built without them.
    std::unique_ptr<DvbNames> names = newDvbNames();
    if (!names) return nullptr;
    // The table id is reduced to a yes or no: 0x74 gives true, 0x42 gives false. The raw
    // descriptor setting is read now and passed as a bool, so a later change of the setting does
    // not reach a writer already made.
    return makeTreeWriter<DescriptorTreeWriter>(*this, tableId == DescriptorLoopWriter::kAitTableId,
                                                settings_->getRawDescriptors() != 0, formatIdentifier,
                                                privateDataSpecifier, *descriptor, std::move(names));
}

// The format identifier is left unnamed because it plays no part in the choice; tag, extension tag
// and private data specifier decide.
TreeWriterPtr SITreeWriterFactory::newDescriptorContentWriter(uint32_t, uint32_t privateDataSpecifier,
                                                              DescriptorAccessor* descriptor) const {
    if (descriptor == nullptr) return nullptr;
    // The content writer follows the specifier this loop walk has in force. Where that gives
    // another kind than the accessor has (a registration descriptor ended the specifier, say),
    // the descriptor is shown as bytes: a writer is never handed an accessor of another type.
    const DescriptorKind kind = descriptor->getKind();
    // The lookup is repeated with the current specifier and must give the accessor's own kind
    // again. Content makers built on makeContentWriter use static_cast, which cannot detect an
    // accessor of another type, so this test must stay ahead of the row search.
    if (lookupDescriptorKind(descriptor->getTag(), extensionTagOf(*descriptor), privateDataSpecifier) != kind) {
        return newBytesTreeWriter(descriptor);
    }
    // The first row with the kind wins. Its result is returned as it is, so a maker that runs out
    // of memory gives null and not the bytes writer.
    for (const DescriptorContentWriterRow& row : kDescriptorContentWriterTable) {
        if (row.kind == kind) return row.make(*descriptor, privateDataSpecifier);
    }
    // Reached when the kind is consistent but has no row in the table.
    return newBytesTreeWriter(descriptor);
}

// Neither the specifier nor the row table is consulted, as AIT descriptors have a tag numbering of
// their own and the ordinary kinds would misread them.
TreeWriterPtr SITreeWriterFactory::newAitDescriptorContentWriter(uint32_t,
                                                                 DescriptorAccessor* descriptor) const {
    // A missing descriptor and a tag from 0x80 up give the same null, so the caller cannot tell
    // them apart by the result.
    if (descriptor == nullptr || descriptor->getTag() >= kFirstUserPrivateTag) return nullptr;
    return newBytesTreeWriter(descriptor);
}

}  // namespace orv
