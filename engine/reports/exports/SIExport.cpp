/*
 * Opens the export files of the current input and hands each to the writer that fills it.
 * setStreamName has to come first, since the paths are built from that name at each call. The XML
 * exports go through openDocument, which asks pathOf for the path, creates the document and puts
 * the folder comment in it; the PID text file uses pathOf directly. A refused path travels on as
 * an empty string and then as a null document, so the export methods themselves need few checks.
 */
#include "engine/reports/exports/SIExport.h"

#include <string>

#include "engine/core/common/BoundedText.h"
#include "engine/core/common/EngineSettings.h"
#include "engine/core/common/OutputFile.h"
#include "engine/core/common/OutputFolders.h"
#include "engine/core/common/PathHelpers.h"
#include "engine/reports/exports/BouquetsXmlWriter.h"
#include "engine/reports/exports/CridsXmlWriter.h"
#include "engine/reports/exports/NetworksXmlWriter.h"
#include "engine/reports/exports/PidsTextWriter.h"
#include "engine/reports/exports/ProgramsXmlWriter.h"
#include "engine/reports/exports/PromotionalLinksXmlWriter.h"
#include "engine/reports/tree/XmlTreeDoc.h"

namespace orv {

namespace {

// The two table_ids that decide whether the CRID and promotional link exports are made.
constexpr uint8_t kEitPresentFollowing = 0x4E;
constexpr uint8_t kEitSchedule = 0x50;

using FolderBuilder = std::string (OutputFolders::*)(std::string_view) const;

// The folders of an input's exports, below "<demultiplexed>/<input>/".
struct ExportFolder {
    // Member function of OutputFolders that gives the folder for a stream name; pathOf calls it
    // through this pointer.
    FolderBuilder build;
    // Used only to word the report when build gives no folder.
    const char* name;  // "" for the input's own folder
};
constexpr ExportFolder kStreamFolder{&OutputFolders::streamPath, ""};
constexpr ExportFolder kSiFolder{&OutputFolders::siPath, "SI/"};
constexpr ExportFolder kRctFolder{&OutputFolders::rctPath, "RCT/"};

class FileSIExport final : public SIExport {
public:
    FileSIExport(const EngineSettings* settings, const OutputFolders* folders) : settings_(settings), folders_(folders) {}

    void setStreamName(const char* name) override { streamName_ = boundedString(name, kMaxPathChars); }

    std::unique_ptr<SIExportWriter> exportPids(const PidUsageMap* usage, const PidStatistics* statistics) override
    {
        std::string folder;
        const std::string path = pathOf(kStreamFolder, "Pids.txt", folder);
        // Tested here because this export creates its file itself; openDocument makes the same
        // test for the XML exports.
        if (path.empty())
            return nullptr;
        return newPidsTextWriter(usage, statistics, OutputFile::create(path));
    }
    std::unique_ptr<SIExportWriter> exportNetworks(const NetworkList* networks, const ProgramList* programs) override
    {
        // Networks.xml and Services.xml come from the same writer; its first argument, false here
        // and true in exportServices, tells them apart.
        return newNetworksXmlWriter(false, networks, programs, openDocument(kSiFolder, "Networks.xml"));
    }
    std::unique_ptr<SIExportWriter> exportPrograms(const ProgramList* programs) override
    {
        return newProgramsXmlWriter(programs, openDocument(kSiFolder, "Programs.xml"));
    }
    std::unique_ptr<SIExportWriter> exportServices(const NetworkList* networks, const ProgramList* programs) override
    {
        return newNetworksXmlWriter(true, networks, programs, openDocument(kSiFolder, "Services.xml"));
    }
    std::unique_ptr<SIExportWriter> exportBouquets(const NetworkList* networks) override
    {
        return newBouquetsXmlWriter(networks, openDocument(kSiFolder, "Bouquets.xml"));
    }
    std::unique_ptr<SIExportWriter> exportProgramCrids(const CridGroupList* groups) override
    {
        return exportCrids(groups, "ProgramCrids.xml");
    }
    std::unique_ptr<SIExportWriter> exportSeriesCrids(const CridGroupList* groups) override
    {
        return exportCrids(groups, "SeriesCrids.xml");
    }
    std::unique_ptr<SIExportWriter> exportRecommendationCrids(const CridGroupList* groups) override
    {
        return exportCrids(groups, "RecommendationCrids.xml");
    }
    std::unique_ptr<SIExportWriter> exportPromotionalLinks(const ImageIconList* imageIcons) override
    {
        // Asked before the document is opened, so no PromotionalLinks.xml is created when the
        // event tables are excluded.
        if (!eventTablesExported())
            return nullptr;
        std::string folder;
        // Opened in a statement of its own because it also fills folder. Inside the argument list
        // below, folder could be copied before it is filled, as C++ does not fix the order of
        // arguments.
        TreeDocPtr doc = openDocument(kRctFolder, "PromotionalLinks.xml", &folder);
        return newPromotionalLinksXmlWriter(imageIcons, folder, std::move(doc));
    }

private:
    // The EIT tables are exported unless both are excluded.
    bool eventTablesExported() const
    {
        // One table still enabled is enough: with 0x50 disabled and 0x4E enabled the result is
        // true, with both disabled it is false. Null settings give false before they are read.
        return settings_ != nullptr &&
               !(settings_->isTableDisabled(kEitSchedule) && settings_->isTableDisabled(kEitPresentFollowing));
    }

    // Shared by the three CRID exports, which differ only in the groups and the file name; the
    // check again comes before any file is created.
    std::unique_ptr<SIExportWriter> exportCrids(const CridGroupList* groups, const char* file)
    {
        if (!eventTablesExported())
            return nullptr;
        return newCridsXmlWriter(groups, openDocument(kSiFolder, file));
    }

    // The path of file in the folder (made where missing), and the folder; "" when there is no
    // input, no demultiplexed folder (nothing is written then, as for every file of that
    // folder), or when the path does not fit (reported).
    std::string pathOf(const ExportFolder& where, const char* file, std::string& folder) const
    {
        // The null test must stay first, as the next one calls through the pointer.
        if (folders_ == nullptr || folders_->getDemultiplexedFolder().empty() || streamName_.empty())
            return {};
        folder = (folders_->*where.build)(streamName_);
        std::string path = folder + file;
        // The limit holds for the folder and file name together, so one folder can serve some
        // exports and not others. At 511 characters, a folder of 495 takes "Networks.xml" (507)
        // but not "RecommendationCrids.xml" (518).
        if (folder.empty() || path.size() > kMaxPathChars) {
            // Without a folder, path holds just the file name, so the full path is put together
            // again for the report alone; nothing is opened under it.
            if (folder.empty())
                path = folders_->getDemultiplexedFolder() + "/" + std::string(inputBaseName(streamName_)) + "/" +
                       where.name + file;
            reportPathTooLong(path);
            return {};
        }
        return path;
    }

    // The XML document of file in the folder, opened with a comment holding its folder.
    TreeDocPtr openDocument(const ExportFolder& where, const char* file, std::string* folderOut = nullptr) const
    {
        std::string folder;
        const std::string path = pathOf(where, file, folder);
        if (path.empty())
            return nullptr;
        // Creation can fail and leave doc null. The comment is then skipped and the null goes on
        // to the caller, which passes it to its writer factory.
        TreeDocPtr doc(newXmlTreeDoc(path.c_str()));
        if (doc)
            doc->writeComment(folder.c_str());
        // Set even when the document could not be created, but left untouched when the path was
        // refused.
        if (folderOut != nullptr)
            *folderOut = folder;
        return doc;
    }

    // Settings and folders are borrowed and must outlive this object; both may be null, which the
    // checks above turn into exports that are not made.
    const EngineSettings* settings_;
    const OutputFolders* folders_;
    std::string streamName_;
};

}  // namespace

// The new object has an empty stream name, so its exports find no path until setStreamName is
// called.
std::unique_ptr<SIExport> newSIExport(const EngineSettings* settings, const OutputFolders* folders)
{
    return std::make_unique<FileSIExport>(settings, folders);
}

}  // namespace orv
