#include "engine/reports/tree/NamedXmlDocFactory.h"

#include "engine/core/common/BoundedText.h"
#include "engine/core/common/OutputFolders.h"
#include "engine/core/common/PathHelpers.h"
#include "engine/reports/tree/XmlTreeDoc.h"

namespace orv {

TreeDoc* NamedXmlDocFactory::createDocument(const char* name) {
    if (name == nullptr || *name == '\0') return nullptr;
    const std::string path = folders_.siXmlPath(name);
    // The folders give no path rather than a cut one when it does not fit the engine's limit.
    if (path.empty() || path.size() > kMaxPathChars) {
        reportPathTooLong(folders_.getSIFolder() + "/" + std::string(inputBaseName(name)) + ".xml");
        return nullptr;
    }
    return newXmlTreeDoc(path.c_str());
}

std::unique_ptr<NamedXmlDocFactory> newNamedXmlDocFactory(const OutputFolders* folders) {
    if (folders == nullptr) return nullptr;
    return std::make_unique<NamedXmlDocFactory>(*folders);
}

}  // namespace orv
