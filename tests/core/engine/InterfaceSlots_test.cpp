// The interfaces between the engine and its caller are called by position: the
// order of the virtual functions is the binary contract. These tests read each
// operation's vtable slot from its member function pointer.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "orvane/Orvane.h"
#include "orvane/ScanEvents.h"
#include "orvane/TreeDoc.h"
#include "orvane/Views.h"

namespace orv {
namespace {

#if defined(__x86_64__) || defined(__i386__)
// Covers the x86 targets where the low bit of the function word marks a virtual function. Other
// ABIs, such as the one for ARM, keep that mark elsewhere, so the arithmetic in slotOf would give
// wrong slots there.
constexpr bool kItaniumVirtualPointers = true;
#else
constexpr bool kItaniumVirtualPointers = false;
#endif

// Under the Itanium C++ ABI on x86 a pointer to a virtual member function holds
// 1 + the function's offset in the vtable, in bytes.
template <class F>
long slotOf(F f)
{
    // The pointer is a pair, the function word and the adjustment of this. A pointer of another
    // size has a different layout and must not be decoded.
    static_assert(sizeof(F) == 2 * sizeof(void*));
    std::uintptr_t word = 0;
    // Copies only the first word of the pair. No object is needed for this, so abstract interfaces
    // can be checked as they are.
    std::memcpy(&word, &f, sizeof word);
    // With 8-byte pointers the function in slot 3 has offset 24 and is stored as 25, and (25 - 1)
    // / 8 gives 3. Slot 0 is stored as 1.
    return static_cast<long>((word - 1) / sizeof(void*));
}

// Takes the slots in the order the contract lists the operations, so each must equal its own
// position and the first must be 0. A function inserted among them shows up as a failure there and
// at each later position, because EXPECT_EQ lets the loop go on.
void expectConsecutive(const std::vector<long>& slots)
{
    for (std::size_t i = 0; i < slots.size(); ++i)
        EXPECT_EQ(slots[i], static_cast<long>(i)) << "operation " << i;
}

TEST(InterfaceSlots, EngineHas51OperationsInOrder)
{
    // A run-time test, so slotOf is still compiled for each operation on targets where the test is
    // skipped.
    if (!kItaniumVirtualPointers)
        GTEST_SKIP() << "slot numbers are read the Itanium way";
    using O = Orvane;
    // Placeholders take a slot like real operations, and the number in reservedN is its position:
    // disableTable is 17, reserved18 is 18. Dropping reserved8 would move addInputFile from 9 to
    // 8, and a caller using the agreed slots would then reach the wrong function.
    expectConsecutive({
        slotOf(&O::reserved0), slotOf(&O::reserved1), slotOf(&O::reserved2), slotOf(&O::reserved3),
        slotOf(&O::reserved4), slotOf(&O::reserved5), slotOf(&O::reserved6), slotOf(&O::resetSearch),
        slotOf(&O::reserved8), slotOf(&O::addInputFile), slotOf(&O::getInputFileCount),
        slotOf(&O::enableTable), slotOf(&O::setCrossCarried), slotOf(&O::setHiddenPIDs),
        slotOf(&O::setScannerFlag), slotOf(&O::setRawDescriptors), slotOf(&O::setProfileSI),
        slotOf(&O::disableTable), slotOf(&O::reserved18), slotOf(&O::setScanSubsDVB),
        slotOf(&O::setScanTeletext), slotOf(&O::setScanVBI), slotOf(&O::reserved22), slotOf(&O::setScanSSU),
        slotOf(&O::setScanMHEG5), slotOf(&O::setScanEITSch), slotOf(&O::setBroadcastRecordLists),
        slotOf(&O::reserved27), slotOf(&O::setAudioCodec), slotOf(&O::reserved29), slotOf(&O::reserved30),
        slotOf(&O::setServiceFilter), slotOf(&O::reserved32), slotOf(&O::reserved33),
        slotOf(&O::setSIFolder), slotOf(&O::setReportFolder), slotOf(&O::setHtmlFolder),
        slotOf(&O::setDemultiplexedFolder), slotOf(&O::doScan), slotOf(&O::abort),
        slotOf(&O::getBuildNumber), slotOf(&O::getDVBDatabaseVersion), slotOf(&O::getViolationsDBSize),
        slotOf(&O::setDebugCount), slotOf(&O::release), slotOf(&O::setAppCarouselOption),
        slotOf(&O::setMetadataCarouselOption), slotOf(&O::reserved47), slotOf(&O::reserved48),
        slotOf(&O::setPidFilter), slotOf(&O::reserved50),
    });
}

TEST(InterfaceSlots, ListenerAndEventOperationsInOrder)
{
    if (!kItaniumVirtualPointers)
        GTEST_SKIP() << "slot numbers are read the Itanium way";
    using L = OrvaneScanEventListener;
    // Each interface has its own vtable, so the count starts again at 0 for every list.
    expectConsecutive({slotOf(&L::postEvent), slotOf(&L::waitEvent), slotOf(&L::pollEvent),
                       slotOf(&L::flushEvents), slotOf(&L::release)});
    using E = OrvaneScanEvent;
    // This order differs from the argument order of postEvent: the total comes before the count
    // here, and violations before items scanned. Reordering the getters to match the post would
    // still compile but break callers.
    expectConsecutive({slotOf(&E::reserved0), slotOf(&E::isSaving), slotOf(&E::isFinished),
                       slotOf(&E::getCompleteReason), slotOf(&E::getFileTotal), slotOf(&E::getFileCount),
                       slotOf(&E::getFilename), slotOf(&E::getPercent), slotOf(&E::getViolations),
                       slotOf(&E::getItemsScanned), slotOf(&E::reserved10),
                       slotOf(&E::getWaitingFolder)});
}

TEST(InterfaceSlots, ViewOperationsInOrder)
{
    if (!kItaniumVirtualPointers)
        GTEST_SKIP() << "slot numbers are read the Itanium way";
    expectConsecutive({slotOf(&SIViewManager::getTreeView), slotOf(&SIViewManager::getListView),
                       slotOf(&SIViewManager::getHistogramView)});
    expectConsecutive({slotOf(&SITreeView::createDocument), slotOf(&SITreeView::release)});
    using LV = SIListView;
    expectConsecutive({slotOf(&LV::addColumn), slotOf(&LV::clear), slotOf(&LV::newItem), slotOf(&LV::add),
                       slotOf(&LV::addTo), slotOf(&LV::save)});
    using I = SIListViewItem;
    // slotOf deduces its type from the name alone, so adding an overload of a listed operation
    // would make the name ambiguous and stop the build.
    expectConsecutive({slotOf(&I::add), slotOf(&I::addUtf8), slotOf(&I::set_priority), slotOf(&I::set_icon),
                       slotOf(&I::setUniqueKey), slotOf(&I::item_release)});
    // The slot of release depends on the interface: 1 here and in the tree view, 4 in the
    // listener, 5 for item_release in a list item. Calling it through the wrong interface type
    // would run some other operation.
    expectConsecutive({slotOf(&SIHistogramView::createHistogramChart), slotOf(&SIHistogramView::release)});
    using C = SIHistogramChart;
    expectConsecutive({slotOf(&C::clear), slotOf(&C::setChartTitle), slotOf(&C::setLegendHorizontal),
                       slotOf(&C::setLegendMin), slotOf(&C::setLegendMax), slotOf(&C::setNumberIntervals),
                       slotOf(&C::setIntervalWidth), slotOf(&C::setRangeMin), slotOf(&C::setRangeMax),
                       slotOf(&C::setYAxisMax), slotOf(&C::setBinFrequency), slotOf(&C::save)});
}

TEST(InterfaceSlots, TreeDocOperationsInOrder)
{
    if (!kItaniumVirtualPointers)
        GTEST_SKIP() << "slot numbers are read the Itanium way";
    using T = TreeDoc;
    // Here release comes last, in slot 9, after the writing operations. A new writing operation
    // put before it would move it to 10.
    expectConsecutive({slotOf(&T::startElement), slotOf(&T::writeComment), slotOf(&T::writeAttribute),
                       slotOf(&T::writeNumericAttribute), slotOf(&T::writeFormattedElement),
                       slotOf(&T::writeStringUtf8Element), slotOf(&T::writeHex), slotOf(&T::writeHexDump),
                       slotOf(&T::endElement), slotOf(&T::release)});
}

} // namespace
} // namespace orv
