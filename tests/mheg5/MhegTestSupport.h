#pragma once
// Shared by the MHEG-5 decoder tests: decoding a fixture into a recording document, the list
// of whole-file fixtures that the robustness tests mutate, and a few expected-output shapes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/mheg5/MhegDecoder.h"
#include "mheg5/BerBuilder.h"
#include "mheg5/MhegRecordingDoc.h"

namespace orv::mheg5::test {

using Ops = std::vector<std::string>;

// What decode prints for file; the document must come out balanced.
inline Ops decodeOps(const Bytes& file) {
    MhegRecordingDoc doc;
    MhegDecoder* decoder = newMhegDecoder(file.data(), static_cast<uint32_t>(file.size()));
    EXPECT_NE(decoder, nullptr);
    if (decoder == nullptr) return {};
    EXPECT_EQ(decoder->decode(&doc), 0);
    decoder->release();
    EXPECT_TRUE(doc.balanced());
    return doc.ops();
}

inline Ops cat(std::initializer_list<Ops> parts) {
    Ops out;
    for (const Ops& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// The expected output of a file whose object is kind ("application" or "scene"): the frame
// around what the object prints.
inline Ops framed(const std::string& kind, const Ops& inside) {
    return cat({{"+InterchangedObject", "+" + kind}, inside, {"-", "-"}});
}
// An identifier printed as an internal reference.
inline Ops rootClass(int n) { return {"+rootClass", "internal-reference=" + std::to_string(n), "-"}; }

// A whole-file fixture that the robustness tests truncate and change byte by byte. Seeds are
// also kept as files of the fuzzer's corpus (tests/data/mheg5/corpus).
struct Fixture {
    std::string name;
    Bytes bytes;
    bool seed;
};

inline std::vector<Fixture>& fixtures() {
    static std::vector<Fixture> all;
    return all;
}

inline Bytes registerFixture(const std::string& name, Bytes bytes, bool seed = false) {
    fixtures().push_back({name, bytes, seed});
    return bytes;
}

// One row of a table of whole files and what each prints.
struct OutputCase {
    std::string what;
    Bytes file;
    Ops expected;
};

// A row whose file also joins the fixtures.
inline OutputCase outputCase(const std::string& what, Bytes file, Ops expected, bool seed = false) {
    registerFixture(what, file, seed);
    return {what, std::move(file), std::move(expected)};
}

inline void expectOutputs(const std::vector<OutputCase>& cases) {
    for (const OutputCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(decodeOps(c.file), c.expected);
    }
}

}  // namespace orv::mheg5::test
