#pragma once
// The names the decoder prints for enumerated MHEG-5 values: event types, line styles,
// justifications, slider orientations and styles. Any value a table does not hold prints as
// "UNKNOWN".

#include <cstdint>
#include <span>

namespace orv::mheg5 {

struct MhegValueName {
    int32_t value;
    const char* name;
};

inline constexpr MhegValueName kEventTypeNames[] = {
    {1, "is-available"},       {2, "content-available"},     {3, "is-deleted"},
    {4, "is-running"},         {5, "is-stopped"},            {6, "user-input"},
    {7, "anchor-fired"},       {8, "timer-fired"},           {9, "asynch-stopped"},
    {10, "interaction-completed"}, {11, "token-moved-from"}, {12, "token-moved-to"},
    {13, "stream-event"},      {14, "stream-playing"},       {15, "stream-stopped"},
    {16, "counter-trigger"},   {17, "highlight-on"},         {18, "highlight-off"},
    {19, "cursor-enter"},      {20, "cursor-leave"},         {21, "is-selected"},
    {22, "is-deselected"},     {23, "test-event"},           {24, "first-item-presented"},
    {25, "last-item-presented"}, {26, "head-items"},         {27, "tail-items"},
    {28, "item-selected"},     {29, "item-deselected"},      {30, "entry-field-full"},
    {31, "engine-event"},
};

inline constexpr MhegValueName kLineStyleNames[] = {{1, "solid"}, {2, "dashed"}, {3, "dotted"}};

inline constexpr MhegValueName kJustificationNames[] = {
    {1, "start"}, {2, "end"}, {3, "centre"}, {4, "justified"}};

inline constexpr MhegValueName kOrientationNames[] = {{1, "left"}, {2, "right"}, {3, "up"}, {4, "down"}};

inline constexpr MhegValueName kSliderStyleNames[] = {{1, "normal"}, {2, "thermometer"}, {3, "proportional"}};

// The name of value in table, or "UNKNOWN".
const char* mhegValueName(std::span<const MhegValueName> table, int32_t value);

inline const char* eventTypeName(int32_t eventType) { return mhegValueName(kEventTypeNames, eventType); }

}  // namespace orv::mheg5
