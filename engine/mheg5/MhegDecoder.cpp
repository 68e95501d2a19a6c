#include "engine/mheg5/MhegDecoder.h"

#include <new>

#include "engine/mheg5/MhegGroupDecoder.h"
#include "engine/mheg5/MhegTags.h"

namespace orv {

MhegDecoder* newMhegDecoder(const uint8_t* data, uint32_t length) {
    if (data == nullptr) length = 0;
    return new (std::nothrow) MhegDecoder(std::span<const uint8_t>(data, length));
}

int32_t MhegDecoder::decode(TreeDoc* document) {
    if (document == nullptr) return 0;
    mheg5::MhegOutput out(*document);
    try {
        mheg5::decodeInterchangedObject(out, data_, model_);
    } catch (...) {
        // Lists and strings drop what memory cannot hold without throwing; anything else that
        // escapes ends the file here. The element guards have closed every open element on the
        // way out, so the document is balanced all the same.
    }
    mheg5::releaseMhegModel(model_);
    return 0;
}

namespace mheg5 {

void decodeInterchangedObject(MhegOutput& out, std::span<const uint8_t> data, MhegModel& model) {
    releaseMhegModel(model);
    BerHeader element;
    uint32_t total = 0;
    if (!readBerHeader(data, element, total)) return;
    const auto printed = out.open("InterchangedObject");
    if (element.tag == tag::kApplication) {
        decodeApplication(out, element, model);
    } else if (element.tag == tag::kScene) {
        decodeScene(out, element, model);
    }
}

}  // namespace mheg5

}  // namespace orv
