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


// The object model decode keeps of file (read before decode releases it).
inline MhegModel decodeModel(const Bytes& file) {
    MhegRecordingDoc doc(false);
    MhegOutput out(doc);
    MhegModel model;
    decodeInterchangedObject(out, file, model);
    EXPECT_TRUE(doc.balanced());
    return model;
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
// An object reference printed under name.
inline Ops reference(const std::string& name, int n) {
    return {"+" + name, "internal-reference=" + std::to_string(n), "-"};
}
// A generic integer printed under name.
inline Ops genericInteger(const std::string& name, int n) { return {"+" + name, "integer=" + std::to_string(n), "-"}; }
// An action's target given as a direct internal reference.
inline Ops target(int n) { return cat({{"+target"}, reference("direct-reference", n), {"-"}}); }

// A whole-file fixture: the robustness tests truncate it and change it byte by byte; a seed is
// also kept as a file of the fuzzer's corpus (tests/data/mheg5/corpus). Large fixtures are seeds
// only, which keeps the byte-by-byte tests fast.
enum class FixtureUse { Mutated, MutatedAndSeed, SeedOnly };

struct Fixture {
    std::string name;
    Bytes bytes;
    FixtureUse use;

    bool mutated() const { return use != FixtureUse::SeedOnly; }
    bool seed() const { return use != FixtureUse::Mutated; }
};

inline std::vector<Fixture>& fixtures() {
    static std::vector<Fixture> all;
    return all;
}

inline Bytes registerFixture(const std::string& name, Bytes bytes, bool seed = false) {
    fixtures().push_back({name, bytes, seed ? FixtureUse::MutatedAndSeed : FixtureUse::Mutated});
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
