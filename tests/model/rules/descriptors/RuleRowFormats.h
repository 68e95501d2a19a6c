#pragma once

// Does a row of the violation list read back as one of the row formats it may come from? The
// row's id, message and priority must each match one format whole.

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "engine/model/rules/DescriptorRuleTable.h"
#include "engine/model/rules/RuleFormat.h"
#include "engine/model/rules/descriptors/UndefinedPrivateDescriptorRule.h"
#include "model/RecordingViews.h"

namespace orv::test {

// What a text check (DvbTextValidator) reports for a descriptor rule.
inline constexpr RuleFormat kTextCheckFormats[] = {
    {"%s.EmptyName", 0, "%s %s text field is empty"},
    {kDescriptorErrorId, 0, "%s %s text length (%d) exceeds STB profiles"},
    {kDescriptorErrorId, 0, "%s %s text character set (0x%02X) reserved"},
    {kDescriptorErrorId, 0, "%s %s text has %d malformed or overlong UTF-8 byte sequences"},
    {kDescriptorErrorId, 0, "%s %s text has %d illegal %s character codes"},
    {kDescriptorErrorId, 0, "%s %s text has STB decode error"},
};

// Whether `text` reads whole as `format`: %s any text (for an id: one or more letters, the table
// name), %d and %lld a decimal number, %X and %x hex digits of their case, %c one character (or the end of
// the text: a NUL character ends the row's text where it was printed).
inline bool readsAs(const char* format, const char* text, bool isId)
{
    while (*format != '\0') {
        if (*format != '%' || format[1] == '%') {
            if (*format == '%')
                ++format;
            if (*text != *format)
                return false;
            ++format;
            ++text;
            continue;
        }
        ++format;
        while (*format == '-' || (*format >= '0' && *format <= '9'))
            ++format;
        while (*format == 'l' || *format == 'h')
            ++format;  // length modifiers (%lld)
        const char conversion = *format++;
        if (conversion == 's') {
            const size_t left = std::strlen(text);
            for (size_t n = isId ? 1 : 0; n <= left; ++n) {
                if (isId && !std::isalpha(static_cast<unsigned char>(text[n - 1])))
                    return false;
                if (readsAs(format, text + n, isId))
                    return true;
            }
            return false;
        }
        if (conversion == 'c') {
            if (*text == '\0')
                return true;
            ++text;
            continue;
        }
        if (conversion == 'd' && *text == '-')
            ++text;
        auto isDigit = [conversion](char c) {
            if (conversion == 'X')
                return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F');
            if (conversion == 'x')
                return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f');
            return static_cast<bool>(std::isdigit(static_cast<unsigned char>(c)));
        };
        const char* digits = text;
        while (isDigit(*text))
            ++text;
        for (const char* end = text; end > digits; --end)
            if (readsAs(format, end, isId))
                return true;
        return false;
    }
    return *text == '\0';
}

class RowFormatSet {
public:
    void add(RuleFormats formats) { formats_.insert(formats_.end(), formats.begin(), formats.end()); }

    // Every descriptor rule's rows and the text checks they run.
    static RowFormatSet allDescriptorRules()
    {
        RowFormatSet set;
        for (const DescriptorRuleRow& row : kDescriptorRuleTable)
            set.add(row.formats);
        for (const TagRuleRow& row : kTagRuleTable)
            set.add(row.formats);
        set.add(UndefinedPrivateDescriptorRule::kFormats);
        set.add(kTextCheckFormats);
        return set;
    }

    // The format the row reads back as (id, message and the priority of its severity), or null.
    const RuleFormat* match(const RecordedRow& row) const
    {
        if (row.cells.size() != 2)
            return nullptr;
        for (const RuleFormat& format : formats_)
            if (row.priority == (format.severity == 0 ? 1 : 0) && readsAs(format.ruleId, row.cells[0].c_str(), true) &&
                readsAs(format.message, row.cells[1].c_str(), false))
                return &format;
        return nullptr;
    }

private:
    std::vector<RuleFormat> formats_;
};

}  // namespace orv::test
