#pragma once
// Test helpers of the report tests: a scratch folder, whole-file reading, and the outline of an
// XML file as a strict parser sees it (one line per node, two spaces per depth, a leaf's text
// after ": ", attributes as "@name=value", comments as "#comment: text"). Golden documents are
// compared as outlines, never as bytes.

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace orv::testing {

class ScratchDir {
public:
    ScratchDir() {
        static std::atomic<int> counter{0};
        path_ = std::filesystem::temp_directory_path() /
                ("orv-reports-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

namespace detail {

inline void outlineNode(xmlNodePtr node, int depth, std::string& out) {
    for (xmlNodePtr n = node; n != nullptr; n = n->next) {
        const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
        if (n->type == XML_COMMENT_NODE) {
            out += indent + "#comment: " + reinterpret_cast<const char*>(n->content) + "\n";
            continue;
        }
        if (n->type != XML_ELEMENT_NODE) continue;
        out += indent + reinterpret_cast<const char*>(n->name);
        const bool leaf = n->children == nullptr ||
                          (n->children->type == XML_TEXT_NODE && n->children->next == nullptr);
        if (leaf && n->children != nullptr) {
            out += ": ";
            out += reinterpret_cast<const char*>(n->children->content);
        }
        out += "\n";
        for (xmlAttrPtr a = n->properties; a != nullptr; a = a->next) {
            xmlChar* v = xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(a));
            out += indent + "  @" + reinterpret_cast<const char*>(a->name) + "=" +
                   reinterpret_cast<const char*>(v) + "\n";
            xmlFree(v);
        }
        if (!leaf) outlineNode(n->children, depth + 1, out);
    }
}

inline void quietErrors(void*, const char*, ...) {}

}  // namespace detail

// True when a strict parser (no recovery, no network) accepts the file.
inline bool isWellFormedXml(const std::string& path) {
    xmlSetGenericErrorFunc(nullptr, detail::quietErrors);
    xmlDocPtr doc = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (doc == nullptr) return false;
    xmlFreeDoc(doc);
    return true;
}

// The outline of the whole file (comments before the root included), or "<not well-formed>".
inline std::string xmlOutline(const std::string& path) {
    xmlSetGenericErrorFunc(nullptr, detail::quietErrors);
    xmlDocPtr doc = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (doc == nullptr) return "<not well-formed>";
    std::string out;
    detail::outlineNode(doc->children, 0, out);
    xmlFreeDoc(doc);
    return out;
}

// xmllint's verdict on the file; -1 when xmllint is not installed.
inline int xmllintStatus(const std::string& path) {
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0) return -1;
    const std::string cmd = "xmllint --noout '" + path + "' >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0 ? 0 : 1;
}

}  // namespace orv::testing
