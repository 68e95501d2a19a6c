#include "engine/reports/tree/NamedXmlDocFactory.h"

#include "engine/core/engine/BoundedText.h"
#include "engine/core/engine/OutputFolders.h"
#include "engine/reports/tree/XmlTreeDoc.h"

namespace orv {

TreeDoc* NamedXmlDocFactory::createDocument(const char* name) {
    if (name == nullptr) return nullptr;
    const std::string path = folders_.siXmlPath(name);
    if (path.empty()) return nullptr;
    // The folders cut their paths at 511 characters; a path that reaches the limit may have lost
    // its end, so it is not opened.
    if (path.size() >= kMaxPathChars) {
        reportPathTooLong(path);
        return nullptr;
    }
    return newXmlTreeDoc(path.c_str());
}

std::unique_ptr<NamedXmlDocFactory> newNamedXmlDocFactory(const OutputFolders* folders) {
    if (folders == nullptr) return nullptr;
    return std::make_unique<NamedXmlDocFactory>(*folders);
}

}  // namespace orv
