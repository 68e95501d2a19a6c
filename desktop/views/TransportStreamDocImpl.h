#pragma once

#include <cstdint>
#include <string>

#include "orvane/TreeDoc.h"

namespace orv {

class TreeViewInterface;

// Longest texts of the leaf nodes of the SI tree control.
inline constexpr int kTreeFormattedTextMax = 1020;
inline constexpr int kTreeLeafTextMax = 1023;
// A hex entry ("0xAB,") is only started while the text is shorter than this.
inline constexpr std::size_t kTreeHexStartLimit = 1019;

// The hex text of data[start] .. data[end-1]: "0x" and two upper-case digits per
// byte, joined by ","; empty for null data, a negative start or end not above
// start. Entries stop once the text has reached 1019 characters, so it never
// passes 1023 and a cut text may end with a comma.
std::string treeHexText(const uint8_t* data, int32_t start, int32_t end);
// The same bytes as characters: printable ones (0x20 to 0x7E) as they are, others
// as "."; at most 1023 characters.
std::string treeDumpText(const uint8_t* data, int32_t start, int32_t end);

// One SI tree document written into the tree control through the tree adapter.
// Made by SITreeViewImpl::createDocument, freed by its own release().
class TransportStreamDocImpl final : public TreeDoc {
public:
    explicit TransportStreamDocImpl(TreeViewInterface& tree);

    bool startElement(int32_t iconId, uint32_t key, const char* tagName) override;
    bool writeComment(const char* comment) override;
    bool writeAttribute(const char* name, const char* value) override;
    bool writeNumericAttribute(const char* name, int32_t value) override;
    bool writeFormattedElement(const char* tagName, const char* format, ...) override
#if defined(__GNUC__) || defined(__clang__)
        __attribute__((format(printf, 3, 4)))
#endif
        ;
    bool writeStringUtf8Element(const char* tagName, const char* data, uint16_t length) override;
    bool writeHex(const char* tagName, const uint8_t* data, int32_t start, int32_t end) override;
    bool writeHexDump(const char* tagName, const uint8_t* data, int32_t start, int32_t end) override;
    bool endElement() override;
    void release() override;

private:
    ~TransportStreamDocImpl() override = default;

    TreeViewInterface& tree_;
    char text_[kTreeFormattedTextMax + 4]{};
};

// A new document over the tree adapter; gives the tree the document's name first.
// Null for a null name or when memory runs out. Freed by its release().
TreeDoc* newTransportStreamDoc(const char* name, TreeViewInterface& tree);

} // namespace orv
