/*
 * Turns the engine's document calls into calls on the tree interface, preparing leaf texts first:
 * formatted, UTF-8, hex and printable-dump values are bounded in length before they are handed on.
 * Elements, comments and attributes pass straight through, and nesting is not tracked here, so
 * pairing startElement with endElement is left to the caller. The write methods return true
 * whatever their input.
 */
#include "desktop/views/TransportStreamDocImpl.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "desktop/adapters/TreeViewInterface.h"
#include "desktop/text/EngineText.h"

namespace orv {

namespace {

bool validRange(const uint8_t* data, int32_t start, int32_t end)
{
    // An empty range (start equal to end) counts as invalid too, which gives both text helpers an
    // empty result.
    return data != nullptr && start >= 0 && start < end;
}

} // namespace

std::string treeHexText(const uint8_t* data, int32_t start, int32_t end)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    if (!validRange(data, start, end)) {
        return text;
    }
    // The limit is tested before a byte is written, and a byte takes up to 5 characters, so the
    // text may pass the limit by up to 4.
    for (int32_t i = start; i < end && text.size() < kTreeHexStartLimit; ++i) {
        text += "0x";
        text += kDigits[data[i] >> 4];
        text += kDigits[data[i] & 0x0F];
        // Bytes 0A and FF give "0x0A,0xFF". When the limit ends the loop early, the text keeps its
        // trailing comma.
        if (i != end - 1) {
            text += ',';
        }
    }
    return text;
}

std::string treeDumpText(const uint8_t* data, int32_t start, int32_t end)
{
    std::string text;
    if (!validRange(data, start, end)) {
        return text;
    }
    for (int32_t i = start; i < end && text.size() < static_cast<std::size_t>(kTreeLeafTextMax); ++i) {
        const uint8_t byte = data[i];
        text += (byte >= 0x20 && byte <= 0x7E) ? static_cast<char>(byte) : '.';
    }
    return text;
}

TreeDoc* newTransportStreamDoc(const char* name, TreeViewInterface& tree)
{
    if (name == nullptr) {
        return nullptr;
    }
    auto* doc = new (std::nothrow) TransportStreamDocImpl(tree);
    // The tree is named only once the document exists, so a failed allocation leaves its name as
    // it was.
    if (doc != nullptr) {
        tree.setName(name);
    }
    return doc;
}

TransportStreamDocImpl::TransportStreamDocImpl(TreeViewInterface& tree) : tree_(tree) {}

bool TransportStreamDocImpl::startElement(int32_t iconId, uint32_t key, const char* tagName)
{
    tree_.startElement(tagName, iconId, key);
    return true;
}

bool TransportStreamDocImpl::writeComment(const char* comment)
{
    tree_.writeComment(comment);
    return true;
}

bool TransportStreamDocImpl::writeAttribute(const char* name, const char* value)
{
    tree_.writeAttribute(name, value);
    return true;
}

bool TransportStreamDocImpl::writeNumericAttribute(const char* name, int32_t value)
{
    tree_.writeNumericAttribute(name, value);
    return true;
}

bool TransportStreamDocImpl::writeFormattedElement(const char* tagName, const char* format, ...)
{
    // Bounded formatting: at most kTreeFormattedTextMax bytes, and never half a character.
    std::size_t length = 0;
    if (format != nullptr) {
        va_list args;
        va_start(args, format);
        // vsnprintf returns the length the full text would need, which can exceed the buffer, or a
        // negative value on error; hence the cut to kTreeFormattedTextMax below and the empty text
        // for a result not above 0.
        const int wanted = std::vsnprintf(text_, kTreeFormattedTextMax + 1, format, args);
        va_end(args);
        if (wanted > 0) {
            length = completeUtf8Prefix(text_, std::min<std::size_t>(static_cast<std::size_t>(wanted),
                                                                     kTreeFormattedTextMax));
        }
    }
    // The text goes into the tree only: a console showing every value of every table would bury
    // the engine's own progress and error lines.
    text_[length] = '\0';
    tree_.writeFormattedElement(tagName, fromEngineBytes(text_, length));
    return true;
}

bool TransportStreamDocImpl::writeStringUtf8Element(const char* tagName, const char* data, uint16_t length)
{
    std::size_t bytes = 0;
    if (data != nullptr) {
        const void* nul = std::memchr(data, '\0', length);
        // The text ends at the first NUL or at length: "News" followed by two NULs with length 6
        // gives 4 bytes.
        bytes = nul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nul) - data) : length;
    }
    tree_.writeStringUtf8Element(tagName, leftCharacters(fromEngineBytes(data, bytes), kTreeLeafTextMax));
    return true;
}

bool TransportStreamDocImpl::writeHex(const char* tagName, const uint8_t* data, int32_t start, int32_t end)
{
    tree_.writeHex(tagName, QString::fromLatin1(treeHexText(data, start, end)));
    return true;
}

bool TransportStreamDocImpl::writeHexDump(const char* tagName, const uint8_t* data, int32_t start, int32_t end)
{
    tree_.writeHexDump(tagName, QString::fromLatin1(treeDumpText(data, start, end)));
    return true;
}

bool TransportStreamDocImpl::endElement()
{
    tree_.endElement();
    return true;
}

void TransportStreamDocImpl::release()
{
    // Frees the object made with new in newTransportStreamDoc; the caller must not use the pointer
    // afterwards.
    delete this;
}

} // namespace orv
