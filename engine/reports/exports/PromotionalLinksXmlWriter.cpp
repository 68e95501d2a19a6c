/*
 * Builds the promotional links document from the records and saves the bytes of their icons as
 * files of their own. Control runs from writeBody through writeRct to the links first and then the
 * icons of the record; both paths end in writeImageIcon, which gets a name from
 * serviceIconFileName and stores the data with writeIconFile. The set of names in use is shared by
 * the whole document, so the order of the walk decides which icon keeps the plain name. An icon
 * file that fails does not end the document: its element says so and the walk goes on.
 */
#include "engine/reports/exports/PromotionalLinksXmlWriter.h"

#include <cstdio>
#include <set>

#include "engine/core/common/BoundedText.h"
#include "engine/core/common/OutputFile.h"
#include "engine/core/runtime/DateTime.h"
#include "engine/reports/tree/XmlTreeDoc.h"
#include "engine/si/names/DvbNames.h"

namespace orv {

namespace {

constexpr uint8_t kNoRelativePrecedence = 0xF;
constexpr uint8_t kTransportByUrl = 1;
// Above this resolution an image is high definition.
constexpr int32_t kStandardDefinitionDpi = 75;

// The extension follows the MIME class of the icon, not its bytes; a class other than PNG or JPEG
// still gets a file, as "bin".
const char* iconExtension(uint32_t mimeClass)
{
    switch (mimeClass) {
    case kImagePng:
        return "png";
    case kImageJpeg:
        return "jpeg";
    default:
        return "bin";
    }
}

// Unlike the extension, an unknown class has no text here, so its Type element is written empty.
const char* iconTypeText(uint32_t mimeClass)
{
    switch (mimeClass) {
    case kImagePng:
        return "PNG";
    case kImageJpeg:
        return "JPEG";
    default:
        return "";
    }
}

// Link types 0 and 2 get a MediaURI element; for other types the element is left out, not written
// empty.
bool hasMediaUri(uint8_t linkType) { return linkType == 0 || linkType == 2; }

// The dumps start at offset 0, so the size of the span is also the end of the dump.
int hexDumpEnd(std::span<const uint8_t> bytes) { return static_cast<int>(bytes.size()); }

class PromotionalLinksXmlWriter final : public DocumentExportWriter {
public:
    PromotionalLinksXmlWriter(const ImageIconList* records, std::string folder, TreeDocPtr doc)
        : DocumentExportWriter(std::move(doc)), records_(records), folder_(std::move(folder))
    {
    }

private:
    void writeBody(TreeDoc& doc) override
    {
        ExportElement root(doc, "PromotionalLinks");
        // The root is already open here, so without a list the document still has an empty
        // PromotionalLinks element.
        if (records_ == nullptr)
            return;
        // nextElement() is asked only for entries that are not null. A false answer skips that
        // entry but does not leave the loop; the links and icons below are walked in the same way.
        for (const auto& record : *records_)
            if (record && nextElement())
                writeRct(doc, *record);
    }

    void writeRct(TreeDoc& doc, const RctRecord& record)
    {
        ExportElement rct(doc, "RCT");
        doc.writeFormattedElement("Arrival", "%s", dateTime_.toString(record.getArrivalTime()));
        doc.writeFormattedElement("PID", "0x%04X", record.getPid());
        doc.writeFormattedElement("TableIdExtFlag", "%d", record.getTableIdExtensionFlag());
        doc.writeFormattedElement("ServiceId", "%d", record.getProgramNumber());
        doc.writeFormattedElement("VersionNumber", "%d", record.getVersion());
        doc.writeFormattedElement("LinkCount", "%d", static_cast<int>(record.countLinks()));
        {
            // The block ends the life of the Links element before Images is made, which keeps the
            // two side by side under RCT. Without it, Images would open while Links is still open.
            ExportElement links(doc, "Links");
            for (ModelIterator<RctLinkRecord> it = record.links(); it.hasNext();)
                if (const RctLinkRecord* link = it.next(); link != nullptr && nextElement())
                    writeLink(doc, record, *link);
        }
        ExportElement images(doc, "Images");
        // These icons all pass number 0, so several in one record share a base name. For program
        // 4100, version 3 and two PNG icons the files are "service4100_ver3_icon0.png" and
        // "service4100_ver3_icon0_2.png", provided no link icon took the first name before.
        for (ModelIterator<ImageIcon> it = record.icons(); it.hasNext();)
            if (const ImageIcon* icon = it.next(); icon != nullptr && nextElement())
                writeImageIcon(doc, record, 0, *icon);
    }

    void writeLink(TreeDoc& doc, const RctRecord& record, const RctLinkRecord& link)
    {
        ExportElement element(doc, "Link");
        doc.writeFormattedElement("LinkType", "%s (0x%02X)", names_.linkTypeName(link.getLinkType()),
                                  link.getLinkType());
        const uint8_t scheme = link.getHowRelatedSchemeId();
        doc.writeFormattedElement("HowRelatedClassificationSchemeId", "%s (0x%02X)",
                                  names_.howRelatedSchemeName(scheme), scheme);
        doc.writeFormattedElement("TermId", "%s (%d)",
                                  names_.termIdName(static_cast<int8_t>(scheme), link.getTermId()), link.getTermId());
        // Group id 15 (0xF) is written as "No Relative Precedence (15)", other ids as the bare
        // number.
        if (link.getGroupId() == kNoRelativePrecedence)
            doc.writeFormattedElement("GroupId", "No Relative Precedence (%d)", link.getGroupId());
        else
            doc.writeFormattedElement("GroupId", "%d", link.getGroupId());
        doc.writeFormattedElement("Precedence", "%d", link.getPrecedence());
        if (hasMediaUri(link.getLinkType()))
            doc.writeHexDump("MediaURI", link.getMediaUri().data(), 0, hexDumpEnd(link.getMediaUri()));
        doc.writeFormattedElement("DefaultIconFlag", "%s (%d)",
                                  names_.iconFlagName(link.getDefaultIconFlag(), static_cast<int8_t>(link.getIconId())),
                                  link.getDefaultIconFlag());
        doc.writeFormattedElement("IconId", "%d", link.getIconId());
        // The file is numbered with the icon id of the link, while the iconId element holds the id
        // stored in the icon itself.
        if (const ImageIcon* icon = link.getIcon())
            writeImageIcon(doc, record, link.getIconId(), *icon);
    }

    void writeImageIcon(TreeDoc& doc, const RctRecord& record, int iconNumber, const ImageIcon& icon)
    {
        ExportElement element(doc, "ImageIcon");
        doc.writeFormattedElement("iconId", "%d", icon.getIconId());
        doc.writeFormattedElement("IconTransportMode", "%s (%d)", names_.iconTransportModeName(icon.getTransportMode()),
                                  icon.getTransportMode());
        const std::span<const uint8_t> data = icon.getData();
        if (!data.empty()) {
            // The file is written before its element, because the text of ImageIconBytes depends
            // on the result. The size is given in both cases.
            const bool written = writeIconFile(serviceIconFileName(record, iconNumber, icon), data);
            doc.writeFormattedElement("ImageIconBytes", written ? "%d bytes" : "%d bytes (file not written)",
                                      static_cast<int>(data.size()));
            // Only the horizontal resolution decides: 0 gives a plain "SD", 75 gives "SD (75 dpi)"
            // and 76 gives "HD (76 dpi)". An icon without bytes gets no Resolution element.
            const auto dpi = static_cast<int32_t>(icon.getHorizontalResolution());
            if (dpi == 0)
                doc.writeFormattedElement("Resolution", "%s", "SD");
            else if (dpi <= kStandardDefinitionDpi)
                doc.writeFormattedElement("Resolution", "SD (%d dpi)", dpi);
            else
                doc.writeFormattedElement("Resolution", "HD (%d dpi)", dpi);
        }
        // An icon sent by URL without bytes gets IconURL and no ImageIconBytes. The else branch
        // needs the empty test, since an icon with bytes already has its ImageIconBytes from
        // above.
        if (icon.getTransportMode() == kTransportByUrl)
            doc.writeHexDump("IconURL", icon.getUrl().data(), 0, hexDumpEnd(icon.getUrl()));
        else if (data.empty())
            doc.writeFormattedElement("ImageIconBytes", "%s", icon.hasDecodeError() ? "** DECODE ERROR **" : "Not present");
        doc.writeFormattedElement("OnScreenPosition", "%s", icon.hasPosition() ? "1" : "0");
        if (icon.hasPosition()) {
            doc.writeFormattedElement("xPos", "%d", static_cast<int>(icon.getHorizontalOrigin()));
            doc.writeFormattedElement("yPos", "%d", static_cast<int>(icon.getVerticalOrigin()));
        }
        doc.writeFormattedElement("Type", "%s", iconTypeText(icon.getMimeClass()));
    }

    // Writes the icon under its name in the RCT folder, or under the name with "_2", "_3" ...
    // when an earlier icon of the input took it. False when the file is not written (reported).
    bool writeIconFile(const std::string& name, std::span<const uint8_t> data)
    {
        // The name must hold a dot: the suffix goes in front of the last one, and substr would
        // throw on a position that was not found.
        const std::size_t dot = name.rfind('.');
        std::string unique = name;
        for (int n = 2; taken_.count(unique) != 0; ++n)
            unique = name.substr(0, dot) + "_" + std::to_string(n) + name.substr(dot);
        // The name is taken before the path is checked or the file created, so an icon that fails
        // still uses it up and a later one with the same name gets the next number.
        taken_.insert(unique);
        const std::string path = folder_ + unique;
        if (path.size() > kMaxPathChars) {
            reportPathTooLong(path);
            return false;
        }
        std::unique_ptr<OutputFile> file = OutputFile::create(path);
        // The chain stops at the first failure, so commit() is reached only when the file was
        // created and its write succeeded.
        return file && file->write(data.data(), data.size()) && file->commit();
    }

    // Borrowed: the list must outlive the writer, which reads it only when the body is written.
    const ImageIconList* records_;
    std::string folder_;
    DvbNames names_;
    DateTime dateTime_;
    // File names without the folder, kept for the life of the writer, across all its records.
    std::set<std::string> taken_;
};

}  // namespace

std::string serviceIconFileName(const RctRecord& record, int iconNumber, const ImageIcon& icon)
{
    // Large enough for 32-bit numbers: 11 characters for each of the three, 17 of fixed text, the
    // dot and "jpeg" make 54... plus the terminator, below 64.
    char name[64];
    std::snprintf(name, sizeof name, "service%d_ver%d_icon%d.%s", record.getProgramNumber(), record.getVersion(),
                  iconNumber, iconExtension(icon.getMimeClass()));
    return name;
}

std::unique_ptr<SIExportWriter> newPromotionalLinksXmlWriter(const ImageIconList* records, std::string rctFolder,
                                                             TreeDocPtr doc)
{
    return makeDocumentWriter<PromotionalLinksXmlWriter>(std::move(doc), records, std::move(rctFolder));
}

}  // namespace orv
