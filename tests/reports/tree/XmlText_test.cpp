// The one escaping table of the XML documents, held to libxml2's text writer (whose forms the
// documents keep) on every byte value, as element content and as an attribute value, and its
// weights to what it writes.

#include "engine/reports/tree/XmlText.h"

#include <gtest/gtest.h>
#include <libxml/xmlwriter.h>

#include <string>

#include "engine/reports/tree/TextSanitiser.h"

namespace orv {
namespace {

// What libxml2's text writer makes of a text already valid, as the content of an element or as
// an attribute value, without the markup around it.
std::string libxml2Form(const std::string& valid, bool attribute) {
    xmlBufferPtr buffer = xmlBufferCreate();
    xmlTextWriterPtr writer = xmlNewTextWriterMemory(buffer, 0);
    const auto* text = reinterpret_cast<const xmlChar*>(valid.c_str());
    xmlTextWriterStartElement(writer, reinterpret_cast<const xmlChar*>("e"));
    if (attribute)
        xmlTextWriterWriteAttribute(writer, reinterpret_cast<const xmlChar*>("a"), text);
    else
        xmlTextWriterWriteString(writer, text);
    xmlTextWriterEndElement(writer);
    xmlFreeTextWriter(writer);  // flushes into the buffer
    std::string markup(reinterpret_cast<const char*>(xmlBufferContent(buffer)));
    xmlBufferFree(buffer);
    const std::string open = attribute ? "<e a=\"" : "<e>";
    const std::string close = attribute ? "\"/>" : "</e>";
    EXPECT_EQ(markup.compare(0, open.size(), open), 0) << markup;
    return markup.substr(open.size(), markup.size() - open.size() - close.size());
}

struct Forms {
    std::string content;
    std::string attribute;
};

Forms ourForms(const std::string& text) {
    std::string clean;
    Forms forms;
    appendXmlContent(forms.content, text, clean);
    appendXmlAttributeValue(forms.attribute, text, clean);
    EXPECT_EQ(xmlContentBytes(text, clean), forms.content.size());
    EXPECT_EQ(xmlAttributeValueBytes(text, clean), forms.attribute.size());
    return forms;
}

void expectLibxml2Forms(const std::string& text) {
    std::string valid;
    assignXmlText(valid, text);
    const Forms forms = ourForms(text);
    EXPECT_EQ(forms.content, libxml2Form(valid, false));
    EXPECT_EQ(forms.attribute, libxml2Form(valid, true));
}

TEST(XmlText, EveryByteValueIsWrittenAsLibxml2WritesIt) {
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(::testing::Message() << "byte 0x" << std::hex << b);
        const char c = static_cast<char>(b);
        // Alone and between letters (a byte the sanitiser replaces becomes U+FFFD first).
        expectLibxml2Forms(std::string(1, c));
        expectLibxml2Forms(std::string("a") + c + "z");
        // The table itself, for the bytes libxml2 is handed as they are: its escape of the byte.
        if (b != 0 && xmlContentByte(c).kind != XmlByteKind::Unchecked) {
            EXPECT_EQ(xmlContentByte(c).text, libxml2Form(std::string(1, c), false));
        }
    }
}

TEST(XmlText, CharactersOfEveryUtf8LengthAndInvalidSequences) {
    const char* const texts[] = {
        "\xC3\xA9",          // U+00E9
        "\xE2\x82\xAC",      // U+20AC
        "\xF0\x9F\x98\x80",  // U+1F600
        "\xEF\xBF\xBD",      // U+FFFD
        "\xC3",              // a cut sequence
        "\xED\xA0\x80",      // a surrogate
        "\xC0\xAF",          // overlong
        "R&D <\"1\"> \t\r\n caf\xC3\xA9 \x01\x7F",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        expectLibxml2Forms(text);
    }
}

}  // namespace
}  // namespace orv
