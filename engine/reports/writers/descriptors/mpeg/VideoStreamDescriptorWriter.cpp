/*
 * Writes the fields of a video stream descriptor, the frame rate also by name. The factory wraps
 * writeContent for the shared content writer, and the MPEG-1-only flag decides whether the output
 * ends early or goes on to the MPEG-2 fields.
 */
#include "engine/reports/writers/descriptors/mpeg/VideoStreamDescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/mpeg/VideoStreamDescriptor.h"

namespace orv {

namespace {

void writeContent(TreeDoc& doc, VideoStreamDescriptor& descriptor, const ContentScope& scope) {
    // The names are dereferenced without a test, so the scope must carry them; the factory below
    // therefore uses makeNamedContentWriter.
    DvbNames& names = *scope.names;
    const bool mpeg1Only = descriptor.getMpeg1OnlyFlag();
    const uint8_t frameRateCode = descriptor.getFrameRateCode();
    writeOneZero(doc, "MultipleFrameRateFlag", descriptor.getMultipleFrameRateFlag());
    // The raw code follows the looked-up name, so a code of 3 ends in "fps (0x3)" and stays
    // readable whatever the name is.
    doc.writeFormattedElement("FrameRateCode", "%sfps (0x%X)", names.frameRateName(frameRateCode), frameRateCode);
    writeOneZero(doc, "Mpeg1OnlyFlag", mpeg1Only);
    writeOneZero(doc, "ConstrainedParameterFlag", descriptor.getConstrainedParameterFlag());
    writeOneZero(doc, "StillPictureFlag", descriptor.getStillPictureFlag());
    // profile_and_level_indication, chroma_format and frame_rate_extension_flag exist only for
    // MPEG-2 video.
    if (mpeg1Only) return;
    doc.writeFormattedElement("ProfileAndLevel", "0x%X", descriptor.getProfileAndLevelIndication());
    doc.writeFormattedElement("ChromaFormat", "0x%X", descriptor.getChromaFormat());
    writeOneZero(doc, "FrameRateExtensionFlag", descriptor.getFrameRateExtensionFlag());
}

}  // namespace

TreeWriterPtr newVideoStreamDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeNamedContentWriter<VideoStreamDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
