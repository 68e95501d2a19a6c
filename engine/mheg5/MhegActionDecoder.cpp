#include "engine/mheg5/MhegActionDecoder.h"

#include <type_traits>
#include <vector>
#include <utility>

#include "engine/mheg5/MhegActionTable.h"
#include "engine/mheg5/MhegNames.h"
#include "engine/mheg5/MhegTags.h"

namespace orv::mheg5 {

namespace {

// Keeps a parameter as the alternative of its own type (several alternatives could take a
// generic value by conversion).
template <class T>
void keep(MhegAction& action, T&& argument) {
    appendEntry(action.arguments, MhegActionArgument(std::in_place_type<std::decay_t<T>>, std::forward<T>(argument)));
}

// A list parameter (call and fork's parameters, the variables of read-persistent and
// store-persistent) opens name; when its element is a SEQUENCE, each element of it that decode
// takes is printed under itemName and kept, the others are skipped.
template <class T>
std::vector<T> decodeListParameter(MhegOutput& out, const char* name, const BerHeader& element, const char* itemName,
                                   bool (*decode)(const BerHeader&, T&),
                                   void (*print)(MhegOutput&, const char*, const T&)) {
    std::vector<T> list;
    const auto printed = out.open(name);
    if (element.tag != tag::kSequence) return list;
    BerCursor cursor(element);
    BerHeader itemElement;
    while (cursor.next(itemElement)) {
        T item;
        if (!decode(itemElement, item)) continue;
        print(out, itemName, item);
        appendEntry(list, std::move(item));
    }
    return list;
}

// Prints a decoded parameter under name and keeps it.
template <class T>
void printAndKeep(MhegOutput& out, MhegAction& action, const char* name, T value,
                  void (*print)(MhegOutput&, const char*, const T&)) {
    print(out, name, value);
    keep(action, std::move(value));
}

void printNewTimer(MhegOutput& out, const char* name, const MhegNewTimer& timer) {
    const auto printed = out.open(name);
    printGeneric(out, "timer-value", timer.value);
    printGeneric(out, "absolute-time", timer.absoluteTime);
}

// send-event's event type: an INTEGER printed by its name.
void printEventType(MhegOutput& out, const char* name, const int32_t& eventType) {
    out.text(name, eventTypeName(eventType));
}

// The printers whose element name is their own.
void printEmulatedEventDataParameter(MhegOutput& out, const char*, const MhegEmulatedEventData& data) {
    printEmulatedEventData(out, data);
}
void printNewContentParameter(MhegOutput& out, const char*, const MhegNewContent& content) {
    printNewContent(out, content);
}

MhegObjectReference objectReferenceOf(const BerHeader& element) {
    MhegObjectReference reference;
    decodeObjectReference(element, reference);
    return reference;
}

// One parameter after the target, from its element.
void decodeArgument(MhegOutput& out, const MhegParameterSpec& spec, const BerHeader& element, MhegAction& action) {
    const char* name = spec.name;
    switch (spec.kind) {
        case MhegParameterKind::GenericObjectReference:
            printAndKeep(out, action, name, decodeGenericObjectReference(element), printGeneric);
            break;
        case MhegParameterKind::GenericInteger:
            printAndKeep(out, action, name, decodeGenericInteger(element), printGeneric);
            break;
        case MhegParameterKind::GenericOctetString:
            printAndKeep(out, action, name, decodeGenericOctetString(element), printGeneric);
            break;
        case MhegParameterKind::ObjectReference:
            printAndKeep(out, action, name, objectReferenceOf(element), printObjectReference);
            break;
        case MhegParameterKind::Parameters:
            keep(action, decodeListParameter<MhegParameter>(out, name, element, "parameter", decodeParameter,
                                                            printNewVariableValue));
            break;
        case MhegParameterKind::ObjectReferenceList:
            keep(action, decodeListParameter<MhegObjectReference>(out, name, element, "object", decodeObjectReference,
                                                                  printObjectReference));
            break;
        case MhegParameterKind::EventType:
            printAndKeep(out, action, name, decodeBerInteger(element), printEventType);
            break;
        case MhegParameterKind::EmulatedEventData:
            printAndKeep(out, action, name, decodeEmulatedEventData(element), printEmulatedEventDataParameter);
            break;
        case MhegParameterKind::NewTimer:
            printAndKeep(out, action, name, decodeNewTimer(element), printNewTimer);
            break;
        case MhegParameterKind::NewVariableValue:
            printAndKeep(out, action, name, decodeNewVariableValue(element), printNewVariableValue);
            break;
        case MhegParameterKind::NewColour:
            printAndKeep(out, action, name, decodeNewColour(element), printNewColour);
            break;
        case MhegParameterKind::NewContent:
            printAndKeep(out, action, name, decodeNewContent(element), printNewContentParameter);
            break;
        case MhegParameterKind::NotDecoded:
        case MhegParameterKind::None:
            break;
    }
}

// One action: its parameters are the elements of its content, by position; those the content
// does not hold are absent and print nothing.
MhegAction decodeAction(MhegOutput& out, const MhegActionSpec& spec, const BerHeader& element) {
    MhegAction action;
    action.tag = element.tag;
    const auto printed = out.open(spec.element);
    BerCursor cursor(element);
    BerHeader parameter;
    if (!cursor.next(parameter)) return action;
    printAndKeep(out, action, "target", decodeGenericObjectReference(parameter), printGeneric);
    for (const MhegParameterSpec& parameterSpec : spec.parameters) {
        if (parameterSpec.kind == MhegParameterKind::None || !cursor.next(parameter)) break;
        decodeArgument(out, parameterSpec, parameter, action);
    }
    return action;
}

}  // namespace

void decodeActions(MhegOutput& out, const BerHeader& element, MhegActionList& list) {
    BerCursor cursor(element);
    BerHeader action;
    while (cursor.next(action)) {
        if (const MhegActionSpec* spec = findMhegAction(action.tag)) {
            appendEntry(list, decodeAction(out, *spec, action));
        } else if (!isSkippedMhegAction(action.tag)) {
            out.unknown(action.tag);
        }
    }
}

}  // namespace orv::mheg5
