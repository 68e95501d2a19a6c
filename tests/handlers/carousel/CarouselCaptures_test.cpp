// End-to-end facts of the carousels of the real captures: one handler per carousel PID over the
// engine's real filter stack.

#include <gtest/gtest.h>

#include "CarouselCaptureRun.h"

namespace orv::test {
namespace {

bool haveCapture(const std::string& name)
{
    return std::filesystem::exists(capturePath(name));
}

TEST(CarouselCapturesExplore, Print)
{
    for (auto [name, pid, mode] : std::vector<std::tuple<std::string, uint16_t, uint32_t>>{
             {"test-203.1.ts", 0x076A, 2}, {"opencaster-ocdir1.ts", 0x07D3, 2}, {"test-206.1.ts", 0x1C21, 4}, {"test-108.ts", 0x0BB9, 2}}) {
        if (!haveCapture(name))
            GTEST_SKIP();
        TempFolder out;
        CarouselScan scan = runCarousel(name, pid, mode, out.path());
        std::printf("%s: sections %u dsi %u dii %u blocks %u modules %u objects %u refused %u/%u/%u\n", name.c_str(),
                    scan.sections, scan.dsis, scan.diis, scan.blocks, scan.moduleFiles, scan.objects,
                    scan.refusedModules, scan.refusedPaths, scan.notExported);
        for (auto& v : scan.violations)
            std::printf("  V %s\n", v.c_str());
        size_t n = 0;
        for (auto& f : scan.files)
            if (n++ < 100000)
                std::printf("  %s\n", f.c_str());
        std::printf("  (%zu entries)\n", scan.files.size());
    }
}

}  // namespace
}  // namespace orv::test
