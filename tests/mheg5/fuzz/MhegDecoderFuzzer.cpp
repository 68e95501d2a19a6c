// libFuzzer target: any bytes as an MHEG-5 file. The decoder must stay inside the bytes (the
// sanitizers watch), end, and leave the document balanced; an unbalanced document aborts.
// A libFuzzer program with ORV_FUZZ=ON and clang; in every other build a replay of its corpus,
// tests/data/mheg5/corpus, run as a test (tests/CMakeLists.txt).

#include <cstdint>
#include <cstdlib>

#include "engine/mheg5/MhegDecoder.h"
#include "mheg5/MhegRecordingDoc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orv::mheg5::test::MhegRecordingDoc doc(false);
    orv::MhegDecoder* decoder = orv::newMhegDecoder(data, static_cast<uint32_t>(size));
    if (decoder == nullptr) return 0;
    decoder->decode(&doc);
    decoder->release();
    if (!doc.balanced()) std::abort();
    return 0;
}
