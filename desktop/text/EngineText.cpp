#include "desktop/text/EngineText.h"

#include <cstring>

namespace orv {

QString fromEngineText(const char* text)
{
    if (text == nullptr) {
        return {};
    }
    return QString::fromUtf8(text, static_cast<qsizetype>(std::strlen(text)));
}

QString fromEngineBytes(const char* data, std::size_t byteCount)
{
    if (data == nullptr || byteCount == 0) {
        return {};
    }
    return QString::fromUtf8(data, static_cast<qsizetype>(byteCount));
}

std::size_t completeUtf8Prefix(const char* data, std::size_t byteCount)
{
    if (data == nullptr || byteCount == 0) {
        return 0;
    }
    // Find the start of the last character: step back over at most three
    // continuation bytes.
    std::size_t lead = byteCount;
    std::size_t stepped = 0;
    while (lead > 0 && stepped < 4) {
        --lead;
        ++stepped;
        const auto byte = static_cast<unsigned char>(data[lead]);
        if ((byte & 0xC0) != 0x80) {
            break;
        }
    }
    const auto byte = static_cast<unsigned char>(data[lead]);
    std::size_t needed = 1;
    if (byte >= 0xF0 && byte <= 0xF7) {
        needed = 4;
    } else if (byte >= 0xE0) {
        needed = (byte <= 0xEF) ? 3 : 1;
    } else if (byte >= 0xC0) {
        needed = 2;
    }
    const std::size_t present = byteCount - lead;
    // A lead byte whose sequence is not complete is dropped with its continuations;
    // anything else (complete, or not UTF-8 at all) is kept for the decoder.
    return (needed > 1 && present < needed) ? lead : byteCount;
}

int characterCount(QStringView text)
{
    int count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
        }
        ++count;
    }
    return count;
}

QString leftCharacters(const QString& text, int maxCharacters)
{
    if (maxCharacters <= 0) {
        return {};
    }
    int count = 0;
    qsizetype i = 0;
    while (i < text.size() && count < maxCharacters) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
        }
        ++i;
        ++count;
    }
    return text.left(i);
}

} // namespace orv
