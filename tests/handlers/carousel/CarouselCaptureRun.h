#pragma once

// Runs one carousel handler over a real capture through the engine's real filter stack: the
// demultiplexer's read thread over the capture's bytes, the PID filter manager with its dispatch
// threads and the filter facility. The handler is made directly (as the stream handler factory
// makes it), given the program's PMT when the capture has one, started, fed the whole capture and
// stopped once every section was delivered.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "CarouselFixtures.h"
#include "engine/handlers/carousel/CarouselStreamHandler.h"
#include "engine/si/tables/PmtTable.h"
#include "si/tables/TestSectionSet.h"
#include "support/CaptureFeed.h"
#include "support/CaptureNames.h"
#include "tests/reports/CaptureSections.h"

namespace orv::test {

// The PMT of the program that carries pid, read from the capture; null when there is none.
inline std::unique_ptr<PmtTable> pmtCarrying(const testing::CaptureFile& capture, uint16_t pid)
{
    const auto pat = testing::firstSubTable(capture, 0x0000, 0x00, -1);
    for (const auto& section : pat) {
        const size_t end = section.size() - 4;
        for (size_t at = 8; at + 4 <= end; at += 4) {
            const uint16_t program = uint16_t((section[at] << 8) | section[at + 1]);
            const uint16_t pmtPid = uint16_t(((section[at + 2] & 0x1F) << 8) | section[at + 3]);
            if (program == 0)
                continue;
            const auto pmtSections = testing::firstSubTable(capture, pmtPid, 0x02, program);
            if (pmtSections.empty())
                continue;
            TestSectionSet set(pmtPid, pmtSections);
            auto pmt = newPmtTable(set, nullptr);
            EntryIterator<orv::PmtStream>* streams = pmt->getStreamLoop();
            while (streams != nullptr && streams->hasNext()) {
                orv::PmtStream* stream = streams->next();
                if (stream != nullptr && stream->getElementaryPid() == pid)
                    return pmt;
            }
        }
    }
    return nullptr;
}

struct CarouselScan {
    uint32_t sections = 0;
    uint32_t dsis = 0;
    uint32_t diis = 0;
    uint32_t blocks = 0;
    uint32_t moduleFiles = 0;
    uint32_t objects = 0;
    uint32_t refusedModules = 0;
    uint32_t refusedPaths = 0;
    uint32_t notExported = 0;
    std::vector<std::string> violations;
    std::vector<std::string> files;  // below the output folder
};

// Runs the handler of one carousel PID over the capture, fed copies times one after the other, with
// its output in folder (the carousel folder is folder + "/carousel"). delay: time the worker takes
// per section, on top of its work.
inline CarouselScan runCarousel(const std::string& captureName, uint16_t pid, uint32_t mode, const std::string& folder,
                                std::chrono::microseconds delay = {}, int copies = 1)
{
    CarouselScan scan;
    const testing::CaptureFile capture(capturePath(captureName));
    const Bytes bytes = readFileBytes(capturePath(captureName));
    CaptureFeed feed;
    RecordingViolationSink violations;
    {
        auto handler = newCarouselStreamHandler(&violations, mode, feed.facility(), folder + "/carousel", 1);
        EXPECT_NE(handler, nullptr);
        if (!handler)
            return scan;
        handler->setDecodeFiles(1);
        if (std::unique_ptr<PmtTable> pmt = pmtCarrying(capture, pid))
            handler->onPmt(pmt.get());
        if (delay.count() > 0)
            handler->sectionWorker().addSectionListener(
                [delay](const DsmccSectionView&) { std::this_thread::sleep_for(delay); });
        handler->setPid(pid);
        handler->start();
        for (int i = 0; i < copies; ++i)
            EXPECT_TRUE(feed.feed(bytes, 600000));
        handler->stop();
        scan.sections = handler->getSectionCount();
        scan.dsis = handler->getDsiCount();
        scan.diis = handler->getDiiCount();
        scan.blocks = handler->getBlockCount();
        scan.moduleFiles = handler->getModuleFileCount();
        scan.objects = handler->getObjectCount();
        scan.refusedModules = handler->outputSink().getRefusedModuleCount();
        scan.refusedPaths = handler->outputSink().getRefusedPathCount();
        scan.notExported = handler->outputSink().getNotExportedCount();
    }
    scan.violations = rowTexts(violations);
    scan.files = listTree(folder);
    return scan;
}

}  // namespace orv::test
