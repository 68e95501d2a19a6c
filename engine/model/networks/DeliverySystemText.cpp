/*
 * Fills a system name, a system flag and a frequency text from the delivery system descriptor of
 * one transport stream entry. parse() tries the descriptor kinds in turn through readFirst(),
 * whose callback sets the members, and returns at the first kind that is present. The static
 * functions turn the integer frequencies into text by division and remainder alone, with no
 * floating point. parse() sets members but clears none, so each entry needs a fresh object.
 */
#include "engine/model/networks/DeliverySystemText.h"

#include <cstdio>

#include "engine/si/descriptors/DescriptorWalk.h"
#include "engine/si/descriptors/dvb/CableDeliverySystemDescriptor.h"
#include "engine/si/descriptors/dvb/SatelliteDeliverySystemDescriptor.h"
#include "engine/si/descriptors/dvb/TerrestrialDeliverySystemDescriptor.h"
#include "engine/si/descriptors/extension/T2DeliverySystemDescriptor.h"
#include "engine/si/tables/NitTable.h"

namespace orv {

namespace {

constexpr int kTagSatellite = 0x43;
constexpr int kTagCable = 0x44;
constexpr int kTagTerrestrial = 0x5A;
constexpr int kTagExtension = 0x7F;
constexpr int kExtensionT2 = 0x04;

// The UHF band whose channels the terrestrial text names: 473 MHz to 850 MHz, in 10 Hz.
constexpr uint32_t kUhfLowest = 47'300'000;
// Both bounds are inclusive: 850 MHz itself still gives (850 - 473) / 8 + 21 = 68.
constexpr uint32_t kUhfHighest = 85'000'000;

// "<MHz>.<fraction>": the part below one MHz in `fractionDigits` digits of the fraction's unit
// (kHz, or tens of kHz), leading zeros kept; ".0" when that part is 0.
std::string megahertzText(uint32_t megahertz, uint32_t fraction, int fractionDigits)
{
    char text[32];
    // A zero fraction gets one digit whatever `fractionDigits` says. Otherwise that argument is
    // the zero-padded width, so 5 in three digits reads "005" and not "5".
    if (fraction == 0)
        std::snprintf(text, sizeof text, "%u.0", megahertz);
    else
        std::snprintf(text, sizeof text, "%u.%0*u", megahertz, fractionDigits, fraction);
    return text;
}

// Calls read(descriptor) for the entry's first descriptor of the kind; false when it has none.
template <class Accessor, class Read>
bool readFirst(TransportStreamEntry& entry, int tag, int extensionTag, DescriptorKind kind, Read&& read)
{
    auto* descriptor = firstDescriptor<Accessor>(entry.getDescriptorsByTag(tag, extensionTag), kind);
    // When there is no such descriptor the callback does not run, so the members stay as they were
    // and the caller can try the next kind.
    if (descriptor != nullptr)
        read(*descriptor);
    return descriptor != nullptr;
}

}  // namespace

std::string DeliverySystemText::terrestrialFrequencyText(uint32_t centreFrequency)
{
    // All bits set reads as -1 when signed, giving "-1 MHz"; the division below would turn it into
    // a plausible-looking 42949 MHz.
    if (centreFrequency == 0xFFFFFFFFu)
        return std::to_string(static_cast<int32_t>(centreFrequency)) + " MHz";
    const uint32_t megahertz = centreFrequency / 100'000;
    // Digits below one kHz are cut, not rounded: 47'416'670 gives 474 and 16'670 / 100 = 166,
    // hence "474.166MHz".
    std::string text = megahertzText(megahertz, centreFrequency % 100'000 / 100, 3) + "MHz";
    // Channels are 8 MHz wide and start at 21, so 482 MHz gives 9 / 8 + 21 = 22. The lower bound
    // also keeps the unsigned `megahertz - 473` from wrapping.
    if (centreFrequency >= kUhfLowest && centreFrequency <= kUhfHighest)
        text += " (" + std::to_string((megahertz - 473) / 8 + 21) + "c)";
    return text;
}

std::string DeliverySystemText::cableFrequencyText(uint32_t frequency)
{
    // 3'465'000 splits into 346 and 5'000 / 100 = 50, hence "346.50MHz".
    return megahertzText(frequency / 10'000, frequency % 10'000 / 100, 2) + "MHz";
}

// Whole MHz only, the rest is dropped: 1'174'950 with polarization 1 gives "11749V".
std::string DeliverySystemText::satelliteFrequencyText(uint32_t frequency, uint8_t polarization)
{
    // Linear vertical is 1; linear horizontal and both circular polarizations read "H".
    return std::to_string(frequency / 100) + (polarization == 1 ? "V" : "H");
}

void DeliverySystemText::setFrequencyText(std::string text)
{
    if (text.size() > kMaxTextChars)
        text.resize(kMaxTextChars);
    frequencyText_ = std::move(text);
}

void DeliverySystemText::parse(TransportStreamEntry* entry)
{
    if (entry == nullptr)
        return;
    if (readFirst<T2DeliverySystemDescriptor>(
            *entry, kTagExtension, kExtensionT2, DescriptorKind::T2DeliverySystem, [&](T2DeliverySystemDescriptor& t2) {
                // The name and flag are set even when the descriptor has no extension part, uses
                // TFS or has no cells. The frequency text then stays empty, and the terrestrial
                // descriptor is not tried in its place.
                systemName_ = "DVB-T2";
                terrestrial_ = true;
                if (t2.hasExtension() && !t2.getTfsFlag())
                    if (T2CellReader* cells = t2.getCells())
                        setFrequencyText(terrestrialFrequencyText(cells->getCentreFrequency()));
            }))
        return;
    if (readFirst<TerrestrialDeliverySystemDescriptor>(
            *entry, kTagTerrestrial, -1, DescriptorKind::TerrestrialDeliverySystem,
            [&](TerrestrialDeliverySystemDescriptor& terrestrial) {
                systemName_ = "DVB-T";
                terrestrial_ = true;
                setFrequencyText(terrestrialFrequencyText(terrestrial.getCentreFrequency()));
            }))
        return;
    if (readFirst<CableDeliverySystemDescriptor>(
            *entry, kTagCable, -1, DescriptorKind::CableDeliverySystem, [&](CableDeliverySystemDescriptor& cable) {
                systemName_ = "DVB-C";
                cable_ = true;
                setFrequencyText(cableFrequencyText(cable.getFrequency()));
            }))
        return;
    readFirst<SatelliteDeliverySystemDescriptor>(
        *entry, kTagSatellite, -1, DescriptorKind::SatelliteDeliverySystem, [&](SatelliteDeliverySystemDescriptor& satellite) {
            systemName_ = "DVB-S";
            satellite_ = true;
            setFrequencyText(satelliteFrequencyText(satellite.getFrequency(), satellite.getPolarization()));
        });
}

}  // namespace orv
