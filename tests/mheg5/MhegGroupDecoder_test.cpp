/*
 * Checks the attributes of applications and scenes by comparing printed operations with tables of
 * cases. Attributes are read in levels: first the identifier, then those that both kinds share,
 * then those of the application or scene itself. The cases show where one level hands over to the
 * next. One table covers applications, one scenes, and one elements whose length runs past their
 * data.
 */
#include "engine/mheg5/MhegGroupDecoder.h"

#include <gtest/gtest.h>

#include "mheg5/MhegTestSupport.h"

namespace orv::mheg5::test {
namespace {

// The level moves only forward. After tag 35, an application attribute, tag 3 is no longer read as
// the standard version and prints as unknown 3, while 36 is still read. With tag 3 in the place of
// the identifier, the reference prints as 0 and the tag is read as a group attribute; an
// application without content prints no identifier at all. Tag 2 prints nothing. Inside the
// default attributes 38 and 99 are passed over in silence, whereas 40 outside them prints as
// unknown 40.
const std::vector<OutputCase> kApplicationCases = {
    outputCase("application with an identifier only", application({ref(5)}), framed("application", rootClass(5))),
    outputCase("empty application", application({}), framed("application", {})),
    outputCase("external identifier", application({extRef("~//a", 2)}),
               framed("application", {"+rootClass", "dump group-identifier=~//a", "object-number=2", "-"})),
    outputCase("first element of tag 3 is no identifier but the standard version",
               application({integer(3, 2), integer(7, 200)}),
               framed("application", cat({rootClass(0), {"standard-version=2", "original-group-cache-priority=200"}}))),
    outputCase("group attributes in the order of the file",
               application({ref(1), cons(2, {integer(1), integer(1)}), integer(3, 1), octets(4, "about"), cons(5),
                            cons(6), integer(7, 127), cons(8)}),
               framed("application", cat({rootClass(1),
                                          {"standard-version=1", "dump object-information=about", "+on-start-up", "-",
                                           "+on-close-down", "-", "original-group-cache-priority=127", "+items", "-"}})),
               true),
    outputCase("object information is dumped also when empty", application({ref(1), octets(4, "")}),
               framed("application", cat({rootClass(1), {"dump object-information="}}))),
    outputCase("a group attribute after an application attribute is unknown",
               application({ref(1), cons(35), integer(3, 2), cons(36)}),
               framed("application", cat({rootClass(1),
                                          {"+on-spawn-close-down", "-", "+unknown 3", "-", "+on-restart", "-"}}))),
    outputCase("tag 40 outside the default attributes is unknown", application({ref(1), integer(40, 1)}),
               framed("application", cat({rootClass(1), {"+unknown 40", "-"}}))),
    outputCase(
        "default attributes in their names",
        application({ref(1),
                     cons(37, {integer(38, 3), cons(39, {integer(4)}), integer(40, 10),
                               cons(41, {octets(Bytes{0x00, 0xFF, 0x00, 0x00})}), cons(42, {octets("rec://font/uk1")}),
                               octets(43, "plain"), integer(44, 11), integer(45, 12), integer(46, 13),
                               integer(47, 14), cons(48, {integer(1)}), cons(49, {integer(2)}),
                               cons(50, {integer(3)}), integer(99, 5)})}),
        framed("application",
               cat({rootClass(1),
                    {"+default-attributes", "+background-colour", "colour-index=4", "-", "text-content-hook=10",
                     "+text-colour", "hex absolute-colour=0x00,0xFF,0x00,0x00", "-",
                     "hex font-attributes=0x70,0x6C,0x61,0x69,0x6E", "interchanged-program-content-hook=11",
                     "stream-content-hook=12", "bitmap-content-hook=13", "line-art-content-hook=14",
                     "+button-ref-colour", "colour-index=1", "-", "+highlight-ref-colour", "colour-index=2", "-",
                     "+slider-ref-colour", "colour-index=3", "-", "-"}})),
        true),
    outputCase("a colour of neither kind prints the index 0", application({ref(1), cons(37, {cons(39, {null()})})}),
               framed("application", cat({rootClass(1), {"+default-attributes", "+background-colour",
                                                         "colour-index=0", "-", "-"}}))),
};

// The scene's own tags 51 to 55 leave no operation behind. Tag 35 is unknown here although an
// application reads it as on-spawn-close-down, so the two kinds must not share one list of tags.
const std::vector<OutputCase> kSceneCases = {
    outputCase("scene attributes print nothing, others are unknown",
               scene({ref(2), integer(51, 4), cons(52, {integer(720), integer(576)}), integer(53, 1),
                      boolean(54, false), cons(55), integer(60, 1), integer(35, 1)}),
               framed("scene", cat({rootClass(2), {"+unknown 60", "-", "+unknown 35", "-"}})), true),
    outputCase("scene with group attributes",
               scene({ref(2), integer(3, 1), cons(6), integer(51, 4)}),
               framed("scene", cat({rootClass(2), {"standard-version=1", "+on-close-down", "-"}}))),
};

// 83 05 01: a length of five bytes where one follows.
const Bytes kOverlong = {0x83, 0x05, 0x01};

// An element that claims more bytes than there are has no usable end, so the level that meets it
// can only stop. The level above knows where to resume from its own header: after the broken
// content of tag 37 it goes on and prints on-restart for 36. What was printed before the break
// stays, and open elements are still closed.
const std::vector<OutputCase> kMalformedCases = {
    outputCase("a malformed element ends the level that reads it", application({ref(1), integer(3, 1), kOverlong}),
               framed("application", cat({rootClass(1), {"standard-version=1"}}))),
    outputCase("a malformed element inside an attribute ends only that attribute",
               application({ref(1), cons(37, {integer(40, 1), kOverlong}), cons(36)}),
               framed("application", cat({rootClass(1), {"+default-attributes", "text-content-hook=1", "-",
                                                         "+on-restart", "-"}}))),
    outputCase("an identifier that cannot be read prints the internal reference 0", application({kOverlong}),
               framed("application", rootClass(0))),
};

TEST(MhegApplication, PrintsRootGroupAndApplicationAttributes) { expectOutputs(kApplicationCases); }

// These cases compare printed operations only. The values of the tags 51, 52 and 54 are checked
// through the model by SceneAttributesAreKeptNotPrinted.
TEST(MhegScene, PrintsRootAndGroupAttributesAndKeepsItsOwn) { expectOutputs(kSceneCases); }

TEST(MhegGroupLevels, MalformedElementsEndOnlyTheirOwnLevel) { expectOutputs(kMalformedCases); }

}  // namespace
}  // namespace orv::mheg5::test
