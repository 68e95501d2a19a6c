#pragma once
// The value types that MHEG-5 classes and actions share (ISO/IEC 13522-5): object references
// and their generic forms, the values of variables, colours, contents and the parameter types of
// some actions; for each its decoder and its printer. A decoder is given the header of one
// element; where the type is an explicitly tagged CHOICE the value is the element's inner (first)
// element. A value whose element has none of the expected tags keeps its cleared value.

#include <cstdint>
#include <optional>
#include <variant>

#include "engine/mheg5/BerReader.h"
#include "engine/mheg5/MhegOutput.h"

namespace orv::mheg5 {

// Cleared: internal, object number 0.
struct MhegObjectReference {
    bool external = false;
    MhegOctetString groupIdentifier;  // external references only
    int32_t objectNumber = 0;
};

// An OCTET STRING that names content (tag 69), kept apart from plain octet strings.
struct MhegContentReference {
    MhegOctetString reference;
};

// A generic value: the direct value, or (indirect, tag 236) the reference of the variable that
// holds it. Cleared: direct with the cleared direct value.
template <class T>
struct MhegGeneric {
    bool indirect = false;
    T direct{};
    MhegObjectReference reference;
};
using MhegGenericObjectReference = MhegGeneric<MhegObjectReference>;
using MhegGenericInteger = MhegGeneric<int32_t>;
using MhegGenericBoolean = MhegGeneric<bool>;
using MhegGenericOctetString = MhegGeneric<MhegOctetString>;
using MhegGenericContentReference = MhegGeneric<MhegContentReference>;

// A variable's original value. Cleared: the boolean FALSE.
using MhegValue = std::variant<bool, int32_t, MhegOctetString, MhegObjectReference, MhegContentReference>;

// A new variable value or comparison value (also the parameters of call and fork).
// Cleared: the generic integer, direct, 0.
using MhegNewVariableValue = std::variant<MhegGenericInteger, MhegGenericBoolean, MhegGenericOctetString,
                                          MhegGenericObjectReference, MhegGenericContentReference>;
using MhegParameter = MhegNewVariableValue;

// Cleared: the generic boolean, direct, FALSE.
using MhegEmulatedEventData = std::variant<MhegGenericBoolean, MhegGenericInteger, MhegGenericOctetString>;

// A colour index or an absolute colour. Cleared: index 0.
using MhegColour = std::variant<int32_t, MhegOctetString>;

// A new colour index or a new absolute colour. Cleared: index, direct 0.
using MhegNewColour = std::variant<MhegGenericInteger, MhegGenericOctetString>;

struct MhegReferencedContent {
    MhegOctetString reference;
    int32_t size = 0;
    int32_t cachePriority = 0;
};
// Original content: included bytes or referenced content. Cleared: included, empty.
using MhegContent = std::variant<MhegOctetString, MhegReferencedContent>;

struct MhegNewReferencedContent {
    MhegGenericContentReference reference;
    std::optional<MhegGenericInteger> size;  // none: the NULL size
};
// set-data's new content. Cleared: included, direct, empty.
using MhegNewContent = std::variant<MhegGenericOctetString, MhegNewReferencedContent>;

struct MhegNewTimer {
    MhegGenericInteger value;
    MhegGenericBoolean absoluteTime;
};

// A link condition's event data.
using MhegEventData = std::variant<MhegOctetString, bool, int32_t>;

// Box sizes, positions, scene coordinates, the standard identifier.
struct MhegPair {
    int32_t first = 0;
    int32_t second = 0;
};

// --- Decoders ---

// Tag 16: external (group identifier and object number by position); tag 2: internal. False,
// and the reference cleared, for any other tag.
bool decodeObjectReference(const BerHeader& element, MhegObjectReference& reference);
MhegGenericObjectReference decodeGenericObjectReference(const BerHeader& element);
MhegGenericInteger decodeGenericInteger(const BerHeader& element);
MhegGenericBoolean decodeGenericBoolean(const BerHeader& element);
MhegGenericOctetString decodeGenericOctetString(const BerHeader& element);
MhegGenericContentReference decodeGenericContentReference(const BerHeader& element);
MhegNewVariableValue decodeNewVariableValue(const BerHeader& element);
// Tags 225 to 229 only; false for any other element.
bool decodeParameter(const BerHeader& element, MhegParameter& parameter);
MhegEmulatedEventData decodeEmulatedEventData(const BerHeader& element);
MhegNewTimer decodeNewTimer(const BerHeader& element);
MhegColour decodeColour(const BerHeader& element);
MhegNewColour decodeNewColour(const BerHeader& element);
MhegContent decodeContent(const BerHeader& element);
MhegNewContent decodeNewContent(const BerHeader& element);
MhegValue decodeOriginalValue(const BerHeader& element);
// The first two elements of the content, each an INTEGER; 0 when missing.
MhegPair decodePair(const BerHeader& element);

// --- Printers (each opens the element it is given a name for) ---

void printObjectReference(MhegOutput& out, const char* name, const MhegObjectReference& reference);
void printGeneric(MhegOutput& out, const char* name, const MhegGenericObjectReference& value);
void printGeneric(MhegOutput& out, const char* name, const MhegGenericInteger& value);
void printGeneric(MhegOutput& out, const char* name, const MhegGenericBoolean& value);
void printGeneric(MhegOutput& out, const char* name, const MhegGenericOctetString& value);
// Always under "generic-content-reference".
void printGeneric(MhegOutput& out, const MhegGenericContentReference& value);
void printNewVariableValue(MhegOutput& out, const char* name, const MhegNewVariableValue& value);
// Under "emulated-event-data".
void printEmulatedEventData(MhegOutput& out, const MhegEmulatedEventData& data);
void printColour(MhegOutput& out, const char* name, const MhegColour& colour);
// The colour of element, printed under name.
void decodeColourAttribute(MhegOutput& out, const char* name, const BerHeader& element, MhegColour& colour);
void printNewColour(MhegOutput& out, const char* name, const MhegNewColour& colour);
// Under "original-content".
void printContent(MhegOutput& out, const MhegContent& content);
// Under "new-content".
void printNewContent(MhegOutput& out, const MhegNewContent& content);
// Under "original-value".
void printOriginalValue(MhegOutput& out, const MhegValue& value);

}  // namespace orv::mheg5
