/*
 * Converts single MHEG-5 values between BER elements and the model's types, and prints them. A
 * decoder takes a header that has already been read, looks at its tag or steps into its contents,
 * and returns a value that owns copies of its strings; a printer takes that value and writes it
 * through MhegOutput. The generic types share two templates, one for decoding and one for
 * printing, which treat the indirect form alike for all. Input with an unexpected tag or no
 * contents mostly yields a default value instead of an error, so a caller cannot tell the two
 * apart.
 */
#include "engine/mheg5/MhegValues.h"

#include "engine/mheg5/MhegTags.h"

namespace orv::mheg5 {

namespace {

// Joins several lambdas into one callable, so that std::visit picks the handler by the type the
// variant holds.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
// Lets the template arguments be deduced from the lambdas in the braces, whose types cannot be
// written out.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// The indirect form (tag 236) of every generic type holds the variable's reference as its inner
// element; any other element is handed to the type's own direct decoder.
template <class T, class DecodeDirect>
MhegGeneric<T> decodeGenericWith(const BerHeader& element, DecodeDirect decodeDirect) {
    MhegGeneric<T> value;
    if (element.tag == tag::kIndirectReference) {
        value.indirect = true;
        BerHeader inner;
        // An indirect element without contents still counts as indirect; its reference just stays
        // at the default.
        if (readInnerElement(element, inner)) decodeObjectReference(inner, value.reference);
    } else {
        decodeDirect(element, value.direct);
    }
    return value;
}

template <class T, class PrintDirect>
void printGenericWith(MhegOutput& out, const char* name, const MhegGeneric<T>& value, PrintDirect printDirect) {
    // The guard needs a name: an unnamed temporary would end with this statement and close the
    // element before its child is printed.
    const auto element = out.open(name);
    if (value.indirect) {
        printObjectReference(out, "indirect-reference", value.reference);
    } else {
        printDirect(value.direct);
    }
}

// The generic value inside an explicitly tagged alternative; the cleared value when the element
// holds nothing.
template <class G>
G decodeInnerGeneric(const BerHeader& element, G (*decode)(const BerHeader&)) {
    BerHeader inner;
    // The outer tag has already chosen the type, so only the inner element is decoded. For tag 226
    // around an INTEGER 5, the inner tag is 2 and the direct value becomes 5; with tag 236 inside,
    // the result is indirect.
    return readInnerElement(element, inner) ? decode(inner) : G{};
}

// Tags 225 to 229 name the alternative of a new variable value or parameter.
bool decodeVariableValueChoice(const BerHeader& element, MhegNewVariableValue& value) {
    switch (element.tag) {
        case tag::kNewGenericBoolean:
            // The assignment also selects the variant's alternative, so an empty wrapper still
            // records that a boolean was meant.
            value = decodeInnerGeneric(element, decodeGenericBoolean);
            return true;
        case tag::kNewGenericInteger:
            value = decodeInnerGeneric(element, decodeGenericInteger);
            return true;
        case tag::kNewGenericOctetString:
            value = decodeInnerGeneric(element, decodeGenericOctetString);
            return true;
        case tag::kNewGenericObjectReference:
            value = decodeInnerGeneric(element, decodeGenericObjectReference);
            return true;
        case tag::kNewGenericContentReference:
            value = decodeInnerGeneric(element, decodeGenericContentReference);
            return true;
        default:
            // The value is left untouched here, so what the caller put in it stays.
            return false;
    }
}

}  // namespace

bool decodeObjectReference(const BerHeader& element, MhegObjectReference& reference) {
    // Clears first, so that a reused object keeps nothing of its earlier reference and is left
    // empty when the tag fits neither form.
    reference = MhegObjectReference{};
    if (element.tag == tag::kSequence) {
        // By position: the group identifier and the object number, whatever their tags.
        reference.external = true;
        // Missing components are tolerated: the fields keep their defaults and the result is still
        // true, as the tag alone settles the external form.
        BerCursor components(element);
        BerHeader component;
        if (components.next(component)) reference.groupIdentifier = copyMhegString(component);
        if (components.next(component)) reference.objectNumber = decodeBerInteger(component);
        return true;
    }
    if (element.tag == tag::kInteger) {
        // A plain integer is an object number within the same group, so external keeps its cleared
        // state and the printer takes its internal branch.
        reference.objectNumber = decodeBerInteger(element);
        return true;
    }
    return false;
}

MhegGenericObjectReference decodeGenericObjectReference(const BerHeader& element) {
    // The result of decodeObjectReference is dropped, so an unfit tag gives a direct, cleared
    // reference. The value type is spelled out because it cannot be deduced from the arguments.
    return decodeGenericWith<MhegObjectReference>(
        element, [](const BerHeader& e, MhegObjectReference& direct) { decodeObjectReference(e, direct); });
}

MhegGenericInteger decodeGenericInteger(const BerHeader& element) {
    return decodeGenericWith<int32_t>(element, [](const BerHeader& e, int32_t& direct) {
        // The tag check keeps the bytes of some other type from being read as a number; on a
        // mismatch the direct value stays at its default.
        if (e.tag == tag::kInteger) direct = decodeBerInteger(e);
    });
}

MhegGenericBoolean decodeGenericBoolean(const BerHeader& element) {
    return decodeGenericWith<bool>(element, [](const BerHeader& e, bool& direct) {
        if (e.tag == tag::kBoolean) direct = decodeBerBoolean(e);
    });
}

MhegGenericOctetString decodeGenericOctetString(const BerHeader& element) {
    return decodeGenericWith<MhegOctetString>(element, [](const BerHeader& e, MhegOctetString& direct) {
        if (e.tag == tag::kOctetString) direct = copyMhegString(e);
    });
}

MhegGenericContentReference decodeGenericContentReference(const BerHeader& element) {
    return decodeGenericWith<MhegContentReference>(element, [](const BerHeader& e, MhegContentReference& direct) {
        // Tag 69 replaces the string's own tag, so the string is copied from this element itself
        // and not from one inside it.
        if (e.tag == tag::kContentReference) direct.reference = copyMhegString(e);
    });
}

MhegNewVariableValue decodeNewVariableValue(const BerHeader& element) {
    MhegNewVariableValue value;
    // With a tag outside 225 to 229 nothing is assigned and the default-constructed value is
    // returned; decodeParameter has the same choice but reports that case.
    decodeVariableValueChoice(element, value);
    return value;
}

bool decodeParameter(const BerHeader& element, MhegParameter& parameter) {
    return decodeVariableValueChoice(element, parameter);
}

MhegEmulatedEventData decodeEmulatedEventData(const BerHeader& element) {
    // Takes just three of the five generic alternatives. Tags 228 and 229, the object and content
    // references, end in the default branch.
    switch (element.tag) {
        case tag::kNewGenericBoolean:
            return decodeInnerGeneric(element, decodeGenericBoolean);
        case tag::kNewGenericInteger:
            return decodeInnerGeneric(element, decodeGenericInteger);
        case tag::kNewGenericOctetString:
            return decodeInnerGeneric(element, decodeGenericOctetString);
        default:
            return {};
    }
}

MhegNewTimer decodeNewTimer(const BerHeader& element) {
    MhegNewTimer timer;
    if (element.tag != tag::kSequence) return timer;
    BerCursor components(element);
    BerHeader component;
    if (components.next(component)) timer.value = decodeGenericInteger(component);
    // The second component may be absent: a sequence with only a time value leaves absoluteTime at
    // its default.
    if (components.next(component)) timer.absoluteTime = decodeGenericBoolean(component);
    return timer;
}

MhegColour decodeColour(const BerHeader& element) {
    BerHeader inner;
    // The element is the attribute's wrapper and the inner tag tells the kind of colour. A
    // background colour, tag 39, around an INTEGER 7 gives the index 7, while an OCTET STRING
    // inside gives an absolute colour.
    if (!readInnerElement(element, inner)) return {};
    if (inner.tag == tag::kInteger) return decodeBerInteger(inner);
    if (inner.tag == tag::kOctetString) return copyMhegString(inner);
    return {};
}

MhegNewColour decodeNewColour(const BerHeader& element) {
    // Here the element's own tag selects the form, unlike decodeColour, and the value inside may
    // also be an indirect reference.
    if (element.tag == tag::kNewAbsoluteColour) return decodeInnerGeneric(element, decodeGenericOctetString);
    if (element.tag == tag::kNewColourIndex) return decodeInnerGeneric(element, decodeGenericInteger);
    return {};
}

MhegContent decodeContent(const BerHeader& element) {
    BerHeader inner;
    if (!readInnerElement(element, inner)) return {};
    // A string directly inside is the content itself; a sequence only refers to it.
    if (inner.tag == tag::kOctetString) return copyMhegString(inner);
    if (inner.tag != tag::kSequence) return {};
    MhegReferencedContent referenced;
    BerCursor components(inner);
    BerHeader component;
    // The three components are told apart by order and their tags are not checked. If the sequence
    // ends early, the remaining fields keep their defaults.
    if (components.next(component)) referenced.reference = copyMhegString(component);
    if (components.next(component)) referenced.size = decodeBerInteger(component);
    if (components.next(component)) referenced.cachePriority = decodeBerInteger(component);
    return referenced;
}

MhegNewContent decodeNewContent(const BerHeader& element) {
    // No wrapper is opened, since the element itself is the choice. Both tags belong to the
    // included form: 4 is a direct string and 236 a reference to a variable that holds one. Any
    // other tag is read as referenced content.
    if (element.tag == tag::kOctetString || element.tag == tag::kIndirectReference) {
        return decodeGenericOctetString(element);
    }
    // By position: the content reference, the size (NULL or a generic integer inside), and the
    // cache priority, which is not decoded.
    MhegNewReferencedContent referenced;
    BerCursor components(element);
    BerHeader component;
    if (components.next(component)) referenced.reference = decodeGenericContentReference(component);
    BerHeader size;
    // The order of the tests matters: component must be filled before its inside is read, and size
    // before its tag is compared. NULL, an empty component and a missing one all leave the size
    // unset, which printNewContent shows as NULL.
    if (components.next(component) && readInnerElement(component, size) && size.tag != tag::kNull) {
        referenced.size = decodeGenericInteger(size);
    }
    return referenced;
}

MhegValue decodeOriginalValue(const BerHeader& element) {
    BerHeader inner;
    if (!readInnerElement(element, inner)) return {};
    switch (inner.tag) {
        case tag::kBoolean:
            // The C++ type returned selects the alternative, so the boolean must stay a bool to be
            // printed as a flag and not as an integer.
            return decodeBerBoolean(inner);
        case tag::kInteger:
            return decodeBerInteger(inner);
        case tag::kOctetString:
            return copyMhegString(inner);
        case tag::kObjectReferenceValue: {
            MhegObjectReference reference;
            BerHeader referenceElement;
            // Tag 68 wraps the actual reference, so one more level is opened. If that fails, a
            // cleared reference is returned, which still records the type.
            if (readInnerElement(inner, referenceElement)) decodeObjectReference(referenceElement, reference);
            return reference;
        }
        case tag::kContentReference:
            // The wrapper type keeps this apart from a plain octet string; both hold copied bytes,
            // but they print under different names.
            return MhegContentReference{copyMhegString(inner)};
        default:
            return {};
    }
}

MhegPair decodePair(const BerHeader& element) {
    MhegPair pair;
    // Reads by position without checking tags: a sequence of 720 and 576 gives first = 720 and
    // second = 576. A missing number keeps its default.
    BerCursor components(element);
    BerHeader component;
    if (components.next(component)) pair.first = decodeBerInteger(component);
    if (components.next(component)) pair.second = decodeBerInteger(component);
    return pair;
}

void printObjectReference(MhegOutput& out, const char* name, const MhegObjectReference& reference) {
    const auto element = out.open(name);
    // The same number is printed under two names, as object-number beside a group identifier or
    // alone as internal-reference.
    if (reference.external) {
        out.dump("group-identifier", reference.groupIdentifier);
        out.value("object-number", reference.objectNumber);
    } else {
        out.value("internal-reference", reference.objectNumber);
    }
}

void printGeneric(MhegOutput& out, const char* name, const MhegGenericObjectReference& value) {
    printGenericWith(out, name, value,
                     [&](const MhegObjectReference& direct) { printObjectReference(out, "direct-reference", direct); });
}

void printGeneric(MhegOutput& out, const char* name, const MhegGenericInteger& value) {
    printGenericWith(out, name, value, [&](int32_t direct) { out.value("integer", direct); });
}

void printGeneric(MhegOutput& out, const char* name, const MhegGenericBoolean& value) {
    printGenericWith(out, name, value, [&](bool direct) { out.flag("boolean", direct); });
}

void printGeneric(MhegOutput& out, const char* name, const MhegGenericOctetString& value) {
    printGenericWith(out, name, value, [&](const MhegOctetString& direct) { out.dump("octetstring", direct); });
}

void printGeneric(MhegOutput& out, const MhegGenericContentReference& value) {
    // Takes no name from the caller, unlike the other overloads, so the element is called the same
    // wherever it is printed.
    printGenericWith(out, "generic-content-reference", value,
                     [&](const MhegContentReference& direct) { out.dump("content-reference", direct.reference); });
}

void printNewVariableValue(MhegOutput& out, const char* name, const MhegNewVariableValue& value) {
    // The caller's name encloses the type's element, which encloses the value: a direct integer 5
    // prints as name, then generic-integer, then integer 5.
    const auto element = out.open(name);
    std::visit(Overloaded{
                   [&](const MhegGenericInteger& v) { printGeneric(out, "generic-integer", v); },
                   [&](const MhegGenericBoolean& v) { printGeneric(out, "generic-boolean", v); },
                   [&](const MhegGenericOctetString& v) { printGeneric(out, "generic-octet-string", v); },
                   [&](const MhegGenericObjectReference& v) { printGeneric(out, "generic-object-reference", v); },
                   [&](const MhegGenericContentReference& v) { printGeneric(out, v); },
               },
               value);
}

void printEmulatedEventData(MhegOutput& out, const MhegEmulatedEventData& data) {
    const auto element = out.open("emulated-event-data");
    std::visit(Overloaded{
                   [&](const MhegGenericBoolean& v) { printGeneric(out, "boolean", v); },
                   [&](const MhegGenericInteger& v) { printGeneric(out, "integer", v); },
                   [&](const MhegGenericOctetString& v) { printGeneric(out, "octetstring", v); },
               },
               data);
}

void printColour(MhegOutput& out, const char* name, const MhegColour& colour) {
    const auto element = out.open(name);
    // An index prints in decimal, an absolute colour as bytes: 00 FF 80 becomes 0x00,0xFF,0x80.
    std::visit(Overloaded{
                   [&](int32_t index) { out.value("colour-index", index); },
                   [&](const MhegOctetString& absolute) { out.hex("absolute-colour", absolute); },
               },
               colour);
}

void decodeColourAttribute(MhegOutput& out, const char* name, const BerHeader& element, MhegColour& colour) {
    // The decoded colour is stored through the parameter before it is printed, so the model keeps
    // it after the element is written.
    colour = decodeColour(element);
    printColour(out, name, colour);
}

void printNewColour(MhegOutput& out, const char* name, const MhegNewColour& colour) {
    // Both forms are generic, so one level more is printed than in printColour, to show whether
    // the value is direct or indirect.
    const auto element = out.open(name);
    std::visit(Overloaded{
                   [&](const MhegGenericInteger& index) { printGeneric(out, "new-colour-index", index); },
                   [&](const MhegGenericOctetString& absolute) { printGeneric(out, "new-absolute-colour", absolute); },
               },
               colour);
}

void printContent(MhegOutput& out, const MhegContent& content) {
    const auto element = out.open("original-content");
    std::visit(Overloaded{
                   [&](const MhegOctetString& included) { out.dump("included-content", included); },
                   [&](const MhegReferencedContent& referenced) {
                       // Ends with the lambda and so closes before the enclosing original-content
                       // element, which the tree needs.
                       const auto inner = out.open("referenced-content");
                       out.dump("content-reference", referenced.reference);
                       out.value("content-size", referenced.size);
                       out.value("content-cache-priority", referenced.cachePriority);
                   },
               },
               content);
}

void printNewContent(MhegOutput& out, const MhegNewContent& content) {
    const auto element = out.open("new-content");
    std::visit(Overloaded{
                   [&](const MhegGenericOctetString& included) { printGeneric(out, "new-included-content", included); },
                   [&](const MhegNewReferencedContent& referenced) {
                       const auto inner = out.open("new-referenced-content");
                       printGeneric(out, referenced.reference);
                       // Declared after the inner guard and therefore destroyed before it, so
                       // new-content-size closes first. Swapping the two declarations would change
                       // the nesting.
                       const auto size = out.open("new-content-size");
                       if (referenced.size) {
                           printGeneric(out, "content-size", *referenced.size);
                       } else {
                           // Prints a child element called NULL, so an unset size differs visibly
                           // from a size of 0.
                           out.text("NULL", "null");
                       }
                   },
               },
               content);
}

void printOriginalValue(MhegOutput& out, const MhegValue& value) {
    const auto element = out.open("original-value");
    // The bool and int32_t handlers are both needed. Each type converts to the other, so with one
    // of them removed the code would still compile and print that alternative under the wrong
    // name.
    std::visit(Overloaded{
                   [&](bool v) { out.flag("boolean", v); },
                   [&](int32_t v) { out.value("integer", v); },
                   [&](const MhegOctetString& v) { out.dump("octetstring", v); },
                   [&](const MhegObjectReference& v) { printObjectReference(out, "object-reference", v); },
                   [&](const MhegContentReference& v) { out.dump("content-reference", v.reference); },
               },
               value);
}

}  // namespace orv::mheg5
