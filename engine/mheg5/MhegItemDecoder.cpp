/*
 * Decodes the items of a group into a list of item records and prints each one under its class's
 * element. A table maps the element's tag to a class and a decoder; the decoder picks the record
 * type, reads the identifier and the ingredient attributes, then the attributes of its class. The
 * decoders differ in how they treat foreign elements: a variable stops at the first one, a link
 * reports it, and a program or stream passes over it. Adding a class to the table needs a decoder
 * that follows the same steps.
 */
#include "engine/mheg5/MhegItemDecoder.h"

#include <algorithm>
#include <iterator>

#include "engine/mheg5/MhegActionDecoder.h"
#include "engine/mheg5/MhegGroupDecoder.h"
#include "engine/mheg5/MhegNames.h"
#include "engine/mheg5/MhegTags.h"
#include "engine/mheg5/MhegVisibleDecoder.h"

namespace orv::mheg5 {

namespace {

using ClassDecoder = void (*)(MhegOutput&, const BerHeader&, MhegItem&);

// One row of the class table: the tag to match, the class stored in the item, the element name
// printed around it, and the function that fills the record. Several classes can share a decoder,
// which then tells them apart by the item's class.
struct ItemClassSpec {
    uint16_t tag;
    MhegItemClass itemClass;
    const char* element;
    ClassDecoder decode;
};

// The classes the items level decodes. The other group item classes of the standard (palette,
// font, cursor shape, line art, hotspot, push and switch buttons, entry field, hypertext: tags
// 12, 13, 14, 23, 26, 27, 28, 30 and 31) are not decoded and are skipped like any unknown tag.
constexpr ItemClassSpec kItemClasses[] = {
    {tag::kResidentProgram, MhegItemClass::ResidentProgram, "resident-program", decodeProgram},
    {tag::kRemoteProgram, MhegItemClass::RemoteProgram, "remote-program", decodeProgram},
    {tag::kInterchangedProgram, MhegItemClass::InterchangedProgram, "interchanged-program", decodeProgram},
    {tag::kBooleanVariable, MhegItemClass::BooleanVariable, "boolean-variable", decodeVariable},
    {tag::kIntegerVariable, MhegItemClass::IntegerVariable, "integer-variable", decodeVariable},
    {tag::kOctetStringVariable, MhegItemClass::OctetStringVariable, "octet-string-variable", decodeVariable},
    {tag::kObjectRefVariable, MhegItemClass::ObjectRefVariable, "object-ref-variable", decodeVariable},
    {tag::kContentRefVariable, MhegItemClass::ContentRefVariable, "content-ref-variable", decodeVariable},
    {tag::kLink, MhegItemClass::Link, "link", decodeLink},
    {tag::kStream, MhegItemClass::Stream, "stream", decodeStream},
    {tag::kBitmap, MhegItemClass::Bitmap, "bitmap", decodeBitmap},
    {tag::kDynamicLineArt, MhegItemClass::DynamicLineArt, "dynamic-line-art", decodeLineArt},
    {tag::kRectangle, MhegItemClass::Rectangle, "rectangle", decodeLineArt},
    {tag::kText, MhegItemClass::Text, "text", decodeText},
    {tag::kSlider, MhegItemClass::Slider, "slider", decodeSlider},
    {tag::kTokenGroup, MhegItemClass::TokenGroup, "token-group", decodeTokenGroup},
    {tag::kListGroup, MhegItemClass::ListGroup, "list-group", decodeListGroup},
};

// A linear search in which the first row with the tag wins, so tags must be unique in the table.
// Null means the class is not decoded.
const ItemClassSpec* findItemClass(uint16_t itemTag) {
    const auto* found = std::find_if(std::begin(kItemClasses), std::end(kItemClasses),
                                     [itemTag](const ItemClassSpec& spec) { return spec.tag == itemTag; });
    return found != std::end(kItemClasses) ? found : nullptr;
}

// name (64) and initially-available (65).
bool decodeProgramAttribute(MhegOutput& out, const BerHeader& element, MhegProgram& program) {
    // The result tells the caller whether the element belongs to the program level; on false
    // nothing has been printed or changed.
    switch (element.tag) {
        case tag::kName:
            program.name = copyMhegString(element);
            out.dump("name", program.name);
            return true;
        case tag::kInitiallyAvailable:
            program.initiallyAvailable = decodeBerBoolean(element);
            out.flag("initially-available", program.initiallyAvailable);
            return true;
        default:
            return false;
    }
}

// event-source, event-type and, when there is a third element, the event data, by position.
void decodeLinkCondition(MhegOutput& out, const BerHeader& element, MhegLinkCondition& condition) {
    // Starting from defaults means that a second link-condition replaces the first entirely,
    // including event data that only the first one had. Parts that are missing keep these
    // defaults.
    condition = MhegLinkCondition{};
    BerCursor cursor(element);
    BerHeader part;
    if (cursor.next(part)) decodeObjectReference(part, condition.eventSource);
    if (cursor.next(part)) condition.eventType = decodeBerInteger(part);
    // The tag of the third part selects the type held. For example, a reference, an INTEGER and a
    // BOOLEAN give a source, an event type and boolean data.
    if (cursor.next(part)) {
        if (part.tag == tag::kBoolean) {
            condition.eventData = decodeBerBoolean(part);
        } else if (part.tag == tag::kInteger) {
            condition.eventData = decodeBerInteger(part);
        } else if (part.tag == tag::kOctetString) {
            condition.eventData = copyMhegString(part);
        } else {
            // Data of any other type is kept as an empty string, so it still counts as present and
            // event-data is still printed.
            condition.eventData = MhegOctetString{};
        }
    }

    const auto printed = out.open("link-condition");
    printObjectReference(out, "event-source", condition.eventSource);
    out.text("event-type", eventTypeName(condition.eventType));
    // This tests whether data was given, not its value, so a boolean false or an integer 0 is
    // printed.
    if (!condition.eventData) return;
    const auto data = out.open("event-data");
    if (const bool* value = std::get_if<bool>(&*condition.eventData)) {
        out.flag("boolean", *value);
    } else if (const int32_t* number = std::get_if<int32_t>(&*condition.eventData)) {
        out.value("integer", *number);
    } else {
        // Reached only when the data is neither boolean nor integer. std::get throws if the
        // variant holds another type, so a new alternative needs its own branch above.
        out.dump("octetstring", std::get<MhegOctetString>(*condition.eventData));
    }
}

}  // namespace

void decodeGroupItem(MhegOutput& out, const BerHeader& element, std::vector<MhegItem>& items) {
    const auto printed = out.open("items");
    BerCursor cursor(element);
    BerHeader itemElement;
    while (cursor.next(itemElement)) {
        const ItemClassSpec* spec = findItemClass(itemElement.tag);
        // The cursor has already moved past the element, so continuing is enough to skip it.
        if (spec == nullptr) continue;
        MhegItem item;
        // Must be set before the decoder runs, because decodeProgram reads it to decide whether to
        // look for a connection tag.
        item.itemClass = spec->itemClass;
        {
            const auto itemPrinted = out.open(spec->element);
            spec->decode(out, itemElement, item);
        }
        // The item is printed in full and its element closed by the time it is moved into the
        // list.
        appendEntry(items, std::move(item));
    }
}

// The result answers whether the element was an ingredient attribute. decodeIngredientAttributes
// uses it to stop at the first foreign element, while decodeStream ignores it and carries on.
bool decodeIngredientAttribute(MhegOutput& out, const BerHeader& element, MhegIngredient& ingredient) {
    switch (element.tag) {
        case tag::kInitiallyActive:
            ingredient.initiallyActive = decodeBerBoolean(element);
            out.flag("initially-active", ingredient.initiallyActive);
            return true;
        case tag::kContentHook:
            ingredient.contentHook = decodeBerInteger(element);
            out.value("content-hook", *ingredient.contentHook);
            return true;
        case tag::kOriginalContent:
            ingredient.originalContent = decodeContent(element);
            printContent(out, *ingredient.originalContent);
            return true;
        case tag::kShared:
            ingredient.shared = decodeBerBoolean(element);
            out.flag("shared", ingredient.shared);
            return true;
        default:
            return false;
    }
}

void decodeIngredientAttributes(MhegOutput& out, BerCursor& cursor, MhegIngredient& ingredient) {
    // When there is no identifier the element stays under the cursor, and the ingredient level
    // below tries it next.
    decodeRootAttributes(out, cursor, ingredient.identifier);
    cursor.takeWhile([&](const BerHeader& attribute) { return decodeIngredientAttribute(out, attribute, ingredient); });
}

void decodeProgram(MhegOutput& out, const BerHeader& element, MhegItem& item) {
    MhegProgram& program = item.record.emplace<MhegProgram>();
    BerCursor cursor(element);
    decodeIngredientAttributes(out, cursor, item.ingredient);

    // The program level reads to the end of the content, skipping what it does not know, but
    // counts as its own only the elements before the first of those.
    BerCursor rest = cursor;
    // While this holds, both cursors stand on the same element and move together. Once it turns
    // false it stays false and only the copy advances, which leaves the original on the first
    // element the program level did not know.
    bool leading = true;
    BerHeader attribute;
    uint32_t total = 0;
    while (rest.peek(attribute, total)) {
        // The decoding call has to come first: with the operands swapped, short-circuiting would
        // leave every attribute after the first unknown element undecoded.
        leading = decodeProgramAttribute(out, attribute, program) && leading;
        rest.skip(total);
        if (leading) cursor.skip(total);
    }
    if (item.itemClass != MhegItemClass::RemoteProgram) return;
    // Continues from the first element the program level refused. Given name,
    // program-connection-tag and initially-available, the loop above handles the name and
    // initially-available, and this one then prints the connection tag last. If some other unknown
    // element comes before the connection tag, this stops at once and the tag is not printed. The
    // value is printed but not kept.
    cursor.takeWhile([&](const BerHeader& connection) {
        if (connection.tag != tag::kProgramConnectionTag) return false;
        out.value("program-connection-tag", decodeBerInteger(connection));
        return true;
    });
}

void decodeVariable(MhegOutput& out, const BerHeader& element, MhegItem& item) {
    MhegVariable& variable = item.record.emplace<MhegVariable>();
    BerCursor cursor(element);
    decodeIngredientAttributes(out, cursor, item.ingredient);
    // Reading ends at the first element that is not an original value, and whatever follows is
    // ignored without being reported. If the value is repeated, each one is printed and the last
    // is kept.
    cursor.takeWhile([&](const BerHeader& attribute) {
        if (attribute.tag != tag::kOriginalValue) return false;
        variable.originalValue = decodeOriginalValue(attribute);
        printOriginalValue(out, variable.originalValue);
        return true;
    });
}

void decodeLink(MhegOutput& out, const BerHeader& element, MhegItem& item) {
    MhegLink& link = item.record.emplace<MhegLink>();
    BerCursor cursor(element);
    decodeIngredientAttributes(out, cursor, item.ingredient);
    BerHeader attribute;
    // Condition and effect may come in either order. An ingredient attribute that follows one of
    // them is no longer recognised and is reported as unknown.
    while (cursor.next(attribute)) {
        if (attribute.tag == tag::kLinkCondition) {
            decodeLinkCondition(out, attribute, link.condition);
        } else if (attribute.tag == tag::kLinkEffect) {
            const auto printed = out.open("link-effect");
            decodeActions(out, attribute, link.effect);
        } else {
            out.unknown(attribute.tag);
        }
    }
}

void decodeStream(MhegOutput& out, const BerHeader& element, MhegItem& item) {
    MhegStream& stream = item.record.emplace<MhegStream>();
    BerCursor cursor(element);
    // Only the identifier is read up front. The ingredient attributes are handled inside the loop,
    // so they may be mixed with the stream's own in any order.
    decodeRootAttributes(out, cursor, item.ingredient.identifier);
    BerHeader attribute;
    while (cursor.next(attribute)) {
        if (attribute.tag == tag::kStorage) {
            stream.storage = decodeBerInteger(attribute);
            out.value("storage", stream.storage);
        } else if (attribute.tag == tag::kLooping) {
            stream.looping = decodeBerInteger(attribute);
            out.value("looping", stream.looping);
        } else {
            // The multiplex (92) is not decoded; other tags are skipped.
            decodeIngredientAttribute(out, attribute, item.ingredient);
        }
    }
}

}  // namespace orv::mheg5
