#pragma once

// Reader of the golden name files of tests/data/names: each line "key<TAB>text" (the tab
// and text may be absent in lists of values); a key is one part per argument, joined with
// '/', each part "*" (any value), a value or an inclusive range "a-b"; values are
// hexadecimal (0x...), decimal or four characters in single quotes. Lines starting with
// '#' are comments. Rows are tried in file order and the first match wins.

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace orv::golden {

struct KeyPart {
    bool any = false;
    std::int64_t low = 0;
    std::int64_t high = 0;
};

struct GoldenRow {
    std::vector<KeyPart> parts;
    std::string text;
    int line = 0;
};

struct Golden {
    std::string file;
    std::vector<GoldenRow> rows;
};

inline std::int64_t parseValue(const std::string& s, std::size_t& pos)
{
    if (s[pos] == '\'') {
        std::int64_t v = 0;
        for (int i = 1; i <= 4; ++i) {
            v = (v << 8) | static_cast<unsigned char>(s.at(pos + i));
        }
        if (s.at(pos + 5) != '\'') {
            throw std::runtime_error("bad quoted value in " + s);
        }
        pos += 6;
        return v;
    }
    std::size_t used = 0;
    const bool hex = s.compare(pos, 2, "0x") == 0;
    const std::int64_t v = std::stoll(s.substr(pos), &used, hex ? 16 : 10);
    pos += used;
    return v;
}

inline KeyPart parsePart(const std::string& s)
{
    KeyPart part;
    if (s == "*") {
        part.any = true;
        return part;
    }
    std::size_t pos = 0;
    part.low = parseValue(s, pos);
    part.high = part.low;
    if (pos < s.size() && s[pos] == '-') {
        ++pos;
        part.high = parseValue(s, pos);
    }
    if (pos != s.size()) {
        throw std::runtime_error("bad key part " + s);
    }
    return part;
}

inline Golden loadGolden(const std::string& name)
{
    Golden golden;
    golden.file = ORV_TEST_DATA_DIR;
    golden.file += "/names/";
    golden.file += name;
    golden.file += ".tsv";
    std::ifstream in(golden.file, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot open " + golden.file);
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const std::size_t tab = line.find('\t');
        GoldenRow row;
        row.line = number;
        row.text = tab == std::string::npos ? std::string() : line.substr(tab + 1);
        std::stringstream keys(line.substr(0, tab));
        std::string piece;
        while (std::getline(keys, piece, '/')) {
            row.parts.push_back(parsePart(piece));
        }
        golden.rows.push_back(std::move(row));
    }
    return golden;
}

inline const GoldenRow* findRow(const Golden& golden, std::span<const std::int64_t> key)
{
    for (const GoldenRow& row : golden.rows) {
        if (row.parts.size() != key.size()) {
            continue;
        }
        bool match = true;
        for (std::size_t i = 0; i < key.size() && match; ++i) {
            const KeyPart& p = row.parts[i];
            match = p.any || (key[i] >= p.low && key[i] <= p.high);
        }
        if (match) {
            return &row;
        }
    }
    return nullptr;
}

// The first matching row of every key of a small domain at once: parts[i] is the inclusive
// range of argument i, and the result is indexed by the arguments in mixed radix (first
// argument most significant). Rows are painted last to first, so the first row wins as in
// findRow(); codes that no row holds stay null.
struct PartDomain {
    std::int64_t low;
    std::int64_t high;
};

inline std::vector<const GoldenRow*> paintDomain(const Golden& golden, const std::vector<PartDomain>& parts)
{
    std::size_t size = 1;
    for (const PartDomain& p : parts) {
        size *= static_cast<std::size_t>(p.high - p.low + 1);
    }
    std::vector<const GoldenRow*> painted(size, nullptr);
    for (auto row = golden.rows.rbegin(); row != golden.rows.rend(); ++row) {
        if (row->parts.size() != parts.size()) {
            continue;
        }
        // Walk the box of this row clipped to the domain.
        std::vector<std::int64_t> low(parts.size()), high(parts.size()), at(parts.size());
        bool empty = false;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const KeyPart& k = row->parts[i];
            low[i] = k.any ? parts[i].low : std::max(k.low, parts[i].low);
            high[i] = k.any ? parts[i].high : std::min(k.high, parts[i].high);
            empty = empty || low[i] > high[i];
            at[i] = low[i];
        }
        if (empty) {
            continue;
        }
        for (;;) {
            std::size_t index = 0;
            for (std::size_t i = 0; i < parts.size(); ++i) {
                index = index * static_cast<std::size_t>(parts[i].high - parts[i].low + 1) +
                        static_cast<std::size_t>(at[i] - parts[i].low);
            }
            painted[index] = &*row;
            std::size_t i = parts.size();
            while (i > 0 && at[i - 1] == high[i - 1]) {
                at[i - 1] = low[i - 1];
                --i;
            }
            if (i == 0) {
                break;
            }
            ++at[i - 1];
        }
    }
    return painted;
}

} // namespace orv::golden
