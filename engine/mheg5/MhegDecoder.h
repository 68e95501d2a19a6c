#pragma once
// Decodes one MHEG-5 file (an application or a scene in the BER encoding of ISO/IEC 13522-5,
// the classes of the UK engine profile) and prints it into a tree document. The carousel file
// hook makes one decoder per file, hands it a text tree document, and releases both.

#include <cstdint>
#include <span>

#include "engine/mheg5/MhegModel.h"
#include "engine/mheg5/MhegOutput.h"

namespace orv {

class TreeDoc;

class MhegDecoder {
public:
    MhegDecoder(const MhegDecoder&) = delete;
    MhegDecoder& operator=(const MhegDecoder&) = delete;

    // Prints the file into document (nothing without a document, nor when the first element
    // header cannot be read); the object model lives only during the call. Always 0; decoding
    // again prints the same again.
    int32_t decode(TreeDoc* document);
    // Frees the decoder; neither the data nor any document is touched.
    void release() { delete this; }

private:
    friend MhegDecoder* newMhegDecoder(const uint8_t* data, uint32_t length);
    explicit MhegDecoder(std::span<const uint8_t> data) : data_(data) {}
    ~MhegDecoder() = default;

    std::span<const uint8_t> data_;  // the caller's; valid while decode runs
    mheg5::MhegModel model_;
};

// A decoder over length bytes at data (no bytes when data is null); null when memory runs out.
MhegDecoder* newMhegDecoder(const uint8_t* data, uint32_t length);

namespace mheg5 {

// The first element of data: an application (tag 0) or a scene (tag 1) printed inside
// "InterchangedObject", kept in model; bytes after that element are not read. Prints nothing
// when the element header cannot be read.
void decodeInterchangedObject(MhegOutput& out, std::span<const uint8_t> data, MhegModel& model);

}  // namespace mheg5

}  // namespace orv
