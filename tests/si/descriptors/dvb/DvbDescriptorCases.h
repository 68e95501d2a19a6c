/*
 * Builds a table of hand-written DVB descriptors, each paired with the numbers the engine's
 * descriptor classes must read out of it. One function assembles the table afresh on each call and
 * returns it by value, so callers share no state through it. An entry ties a label, a descriptor
 * kind and raw bytes to a list of probes, and a probe binds one getter to a minimum length, an
 * expected value and a fallback. Getters that yield byte runs, language codes or strings are
 * reduced to a single integer inside their lambda, so they can be compared like the plain numeric
 * fields.
 */
#pragma once

// Valid EN 300 468 descriptors of the fixed-field accessor types, with every getter as a probe:
// the value on the whole descriptor, the default below the shortest whole length that holds it.

#include <vector>

#include "engine/si/descriptors/dvb/AACDescriptor.h"
#include "engine/si/descriptors/dvb/AncillaryDataDescriptor.h"
#include "engine/si/descriptors/dvb/AdaptationFieldDataDescriptor.h"
#include "engine/si/descriptors/dvb/CableDeliverySystemDescriptor.h"
#include "engine/si/descriptors/dvb/ComponentDescriptor.h"
#include "engine/si/descriptors/dvb/DTSDescriptor.h"
#include "engine/si/descriptors/dvb/DataBroadcastDescriptor.h"
#include "engine/si/descriptors/dvb/DataBroadcastIdDescriptor.h"
#include "engine/si/descriptors/dvb/LinkageDescriptor.h"
#include "engine/si/descriptors/dvb/PDCDescriptor.h"
#include "engine/si/descriptors/dvb/SatelliteDeliverySystemDescriptor.h"
#include "engine/si/descriptors/dvb/ServiceMoveDescriptor.h"
#include "engine/si/descriptors/dvb/TerrestrialDeliverySystemDescriptor.h"
#include "engine/si/descriptors/dvb/TimeShiftedEventDescriptor.h"
#include "engine/si/descriptors/dvb/TimeShiftedServiceDescriptor.h"
#include "si/descriptors/MpegDescriptorCases.h"

namespace orv::test {

// The numbers in a probe are, in order, minimum length, expected value and fallback. Lengths count
// from the tag byte, so they include the two header bytes: the 11-byte satellite body needs 13. In
// each entry the second byte equals the number of bytes after it, and the first is the tag
// belonging to the K:: kind. Adding or removing a payload byte therefore means changing the length
// byte and the minimum lengths that depend on it.
inline std::vector<AccessorCase> dvbFixedFieldCases()
{
    using K = DescriptorKind;
    // Satellite and cable frequencies are BCD, the terrestrial one is plain binary. Satellite 01
    // 17 49 50 reads as the digits 01174950, that is 1174950 steps of 10 kHz or 11749500000 Hz,
    // which does not fit in 32 bits, so the Hz getter needs a wider result. Cable 03 46 00 00
    // gives 3460000 steps of 100 Hz, or 346000000 Hz. Terrestrial 0x02D34440 is 47400000 steps of
    // 10 Hz. The satellite flag byte 0xA1 splits into bits 1 01 00 0 01, giving west_east 1,
    // polarization 1, roll_off 0, system 0 and type 1.
    std::vector<AccessorCase> cases;

    // The satellite example: 11.74950 GHz, 19.2 E... west_east_flag 1, 27.5 Msymbol/s, FEC 3/4.
    cases.push_back({"satellite_delivery_system", K::SatelliteDeliverySystem,
                     {0x43, 0x0B,
                      0x01, 0x17, 0x49, 0x50,  // frequency 011.74950 GHz
                      0x01, 0x92,              // orbital_position 019.2
                      0xA1,                    // west_east 1, polarization 1, roll_off 0, system 0, modulation 1
                      0x02, 0x75, 0x00, 0x03}, // symbol_rate 027.5000, FEC_inner 3
                     {probe<SatelliteDeliverySystemDescriptor>("frequency", 13, 1174950, 0, [](auto& d) { return d.getFrequency(); }),
                      probe<SatelliteDeliverySystemDescriptor>("frequency Hz", 13, 11749500000, 0, [](auto& d) { return d.getFrequencyHz(); }),
                      probe<SatelliteDeliverySystemDescriptor>("orbital_position", 13, 192, 0, [](auto& d) { return d.getOrbitalPosition(); }),
                      probe<SatelliteDeliverySystemDescriptor>("west_east_flag", 13, 1, 0, [](auto& d) { return d.getWestEastFlag(); }),
                      probe<SatelliteDeliverySystemDescriptor>("polarization", 13, 1, 0, [](auto& d) { return d.getPolarization(); }),
                      probe<SatelliteDeliverySystemDescriptor>("roll_off", 13, 0, 0, [](auto& d) { return d.getRollOff(); }),
                      probe<SatelliteDeliverySystemDescriptor>("modulation_system", 13, 0, 0, [](auto& d) { return d.getModulationSystem(); }),
                      probe<SatelliteDeliverySystemDescriptor>("modulation_type", 13, 1, 0, [](auto& d) { return d.getModulationType(); }),
                      probe<SatelliteDeliverySystemDescriptor>("symbol_rate", 13, 275000, 0, [](auto& d) { return d.getSymbolRate(); }),
                      probe<SatelliteDeliverySystemDescriptor>("symbol_rate symbol/s", 13, 27500000, 0, [](auto& d) { return d.getSymbolRateSymbolsPerSecond(); }),
                      probe<SatelliteDeliverySystemDescriptor>("FEC_inner", 13, 3, 0, [](auto& d) { return d.getFecInner(); })}});

    // 346 MHz, 64-QAM, 27.45 Msymbol/s.
    cases.push_back({"cable_delivery_system", K::CableDeliverySystem,
                     {0x44, 0x0B,
                      0x03, 0x46, 0x00, 0x00,  // frequency 0346.0000 MHz
                      0xFF, 0xF2,              // reserved, FEC_outer 2
                      0x03,                    // modulation 64-QAM
                      0x02, 0x74, 0x50, 0x05}, // symbol_rate 027.4500, FEC_inner 5
                     {probe<CableDeliverySystemDescriptor>("frequency", 13, 3460000, 0, [](auto& d) { return d.getFrequency(); }),
                      probe<CableDeliverySystemDescriptor>("frequency Hz", 13, 346000000, 0, [](auto& d) { return d.getFrequencyHz(); }),
                      probe<CableDeliverySystemDescriptor>("FEC_outer", 13, 2, 0, [](auto& d) { return d.getFecOuter(); }),
                      probe<CableDeliverySystemDescriptor>("modulation", 13, 3, 0, [](auto& d) { return d.getModulation(); }),
                      probe<CableDeliverySystemDescriptor>("symbol_rate", 13, 2745000, 0, [](auto& d) { return d.getSymbolRate(); }),
                      probe<CableDeliverySystemDescriptor>("symbol_rate symbol/s", 13, 27450000, 0, [](auto& d) { return d.getSymbolRateSymbolsPerSecond(); }),
                      probe<CableDeliverySystemDescriptor>("FEC_inner", 13, 5, 0, [](auto& d) { return d.getFecInner(); })}});

    // 474 MHz, 8 MHz, 64-QAM.
    cases.push_back({"terrestrial_delivery_system", K::TerrestrialDeliverySystem,
                     {0x5A, 0x0B,
                      0x02, 0xD3, 0x44, 0x40,  // centre_frequency 47400000 x 10 Hz
                      0x57,                    // bandwidth 2, priority 1, time slicing 0, MPE-FEC 1, reserved
                      0x8B,                    // constellation 2, hierarchy 1, code_rate-HP 3
                      0x53,                    // code_rate-LP 2, guard 2, transmission_mode 1, other_frequency 1
                      0xFF, 0xFF, 0xFF, 0xFF}, // reserved
                     {probe<TerrestrialDeliverySystemDescriptor>("centre_frequency", 13, 47400000, 0, [](auto& d) { return d.getCentreFrequency(); }),
                      probe<TerrestrialDeliverySystemDescriptor>("centre_frequency Hz", 13, 474000000, 0, [](auto& d) { return d.getCentreFrequencyHz(); }),
                      probe<TerrestrialDeliverySystemDescriptor>("bandwidth", 13, 2, 0, [](auto& d) { return d.getBandwidth(); }),
                      probe<TerrestrialDeliverySystemDescriptor>("priority", 13, 1, 0, [](auto& d) { return d.getPriority(); }),
                      probe<TerrestrialDeliverySystemDescriptor>("Time_Slicing_indicator", 13, 0, 0, [](auto& d) { return d.getTimeSlicingIndicator(); }),
                      probe<TerrestrialDeliverySystemDescriptor>("MPE-FEC_indicator", 13, 1, 0, [](auto& d) { return d.getMpeFecIndicator(); }),
                      probe<TerrestrialDeliverySystemDescriptor>("constellation", 13, 2, 0, [](auto& d) { return d.getConstellation(); }),
                      probe<TerrestrialDeliverySystemDescriptor>("hierarchy_information", 13, 1, 0, [](auto& d) { return d.getHierarchyInformation(); }),
                      probe<TerrestrialDeliverySystemDescriptor>("code_rate-HP_stream", 13, 3, 0, [](auto& d) { return d.getCodeRateHpStream(); }),
                      probe<TerrestrialDeliverySystemDescriptor>("code_rate-LP_stream", 13, 2, 0, [](auto& d) { return d.getCodeRateLpStream(); }),
                      probe<TerrestrialDeliverySystemDescriptor>("guard_interval", 13, 2, 0, [](auto& d) { return d.getGuardInterval(); }),
                      probe<TerrestrialDeliverySystemDescriptor>("transmission_mode", 13, 1, 0, [](auto& d) { return d.getTransmissionMode(); }),
                      probe<TerrestrialDeliverySystemDescriptor>("other_frequency_flag", 13, 1, 0, [](auto& d) { return d.getOtherFrequencyFlag(); })}});

    // The seven fixed bytes are expected as a unit: even transport_stream_id, which ends at byte
    // 4, must read 0 until all 9 bytes are there. The private byte is optional and needs a tenth.
    // The three ids differ in both of their bytes, so a getter reading the wrong offset or
    // swapping byte order gives a visibly different number.
    cases.push_back({"linkage", K::Linkage,
                     {0x4A, 0x08,
                      0x04, 0x01,  // transport_stream_id
                      0x20, 0x85,  // original_network_id
                      0x10, 0x44,  // service_id
                      0x05,        // linkage_type
                      0x99},       // private_data_byte
                     {probe<LinkageDescriptor>("transport_stream_id", 9, 0x0401, 0, [](auto& d) { return d.getTransportStreamId(); }),
                      probe<LinkageDescriptor>("original_network_id", 9, 0x2085, 0, [](auto& d) { return d.getOriginalNetworkId(); }),
                      probe<LinkageDescriptor>("service_id", 9, 0x1044, 0, [](auto& d) { return d.getServiceId(); }),
                      probe<LinkageDescriptor>("linkage_type", 9, 5, 0, [](auto& d) { return d.getLinkageType(); }),
                      probe<LinkageDescriptor>("private_data", 10, 0x99, -1, [](auto& d) {
                          uint16_t length = 0;
                          // The getter has to run in its own statement before firstByte. Nested as
                          // an argument beside length, it could be evaluated after length was
                          // read, and the run would then look empty.
                          const uint8_t* run = d.getPrivateData(length);
                          // Folds pointer and length into one number. The expected fallback is -1,
                          // which no byte can equal, so a missing run stays distinct from one that
                          // starts with 0x00.
                          return firstByte(run, length);
                      })}});

    // The smallest body here with a 16-bit field: two header bytes plus two id bytes give the
    // minimum of 4. The bytes 12 34 are big-endian and must read as 0x1234, not 0x3412.
    cases.push_back({"time_shifted_service", K::TimeShiftedService,
                     {0x4C, 0x02, 0x12, 0x34},  // reference_service_id
                     {probe<TimeShiftedServiceDescriptor>("reference_service_id", 4, 0x1234, 0, [](auto& d) { return d.getReferenceServiceId(); })}});

    // Here the two fields become available separately, unlike the linkage ids. With 4 or 5 bytes
    // the service id already reads 0x1234 while the event id still gives 0; the event id needs all
    // 6.
    cases.push_back({"time_shifted_event", K::TimeShiftedEvent,
                     {0x4F, 0x04, 0x12, 0x34,  // reference_service_id
                      0xAB, 0xCD},             // reference_event_id
                     {probe<TimeShiftedEventDescriptor>("reference_service_id", 4, 0x1234, 0, [](auto& d) { return d.getReferenceServiceId(); }),
                      probe<TimeShiftedEventDescriptor>("reference_event_id", 6, 0xABCD, 0, [](auto& d) { return d.getReferenceEventId(); })}});

    // stream_content is the low half of 0xF5, so the getter must mask off the upper four bits to
    // return 5 rather than 245. The fixed part ends after the language code at 8 bytes, and the
    // single text character makes 9.
    cases.push_back({"component", K::Component,
                     {0x50, 0x07,
                      0xF5,            // stream_content_ext, stream_content 5
                      0x0B,            // component_type
                      0x21,            // component_tag
                      'e', 'n', 'g',   // ISO_639_language_code
                      'H'},            // text
                     {probe<ComponentDescriptor>("stream_content", 8, 5, 0, [](auto& d) { return d.getStreamContent(); }),
                      probe<ComponentDescriptor>("component_type", 8, 0x0B, 0, [](auto& d) { return d.getComponentType(); }),
                      probe<ComponentDescriptor>("component_tag", 8, 0x21, 0, [](auto& d) { return d.getComponentTag(); }),
                      probe<ComponentDescriptor>("language", 8, 'e', -1, [](auto& d) {
                          // Three letters without a terminating zero, so this must not be used as
                          // a C string. Zeroing it means a getter that reported success but wrote
                          // nothing would yield 0, which matches neither the expected letter nor
                          // the fallback.
                          char code[3] = {};
                          // A return of 0 means success. Only the first letter enters the
                          // comparison, here 'e'.
                          return d.getLanguage(code) == 0 ? int64_t{code[0]} : int64_t{-1};
                      }),
                      probe<ComponentDescriptor>("text", 9, 1, -1, [](auto& d) {
                          DvbString* text = d.getText();
                          // Compares the length of the text, not its content: 1 for the single
                          // 'H'. An empty string object would give 0, so the fallback of -1
                          // requires a null pointer when the text byte is absent.
                          return text == nullptr ? int64_t{-1} : int64_t{text->getRawLength()};
                      })}});

    // Three big-endian 16-bit ids with the distinct values 1, 2 and 3, so a getter reading its
    // neighbour's slot is noticed. All three need the full 8 bytes.
    cases.push_back({"service_move", K::ServiceMove,
                     {0x60, 0x06, 0x00, 0x01, 0x00, 0x02, 0x00, 0x03},
                     {probe<ServiceMoveDescriptor>("new_original_network_id", 8, 1, 0, [](auto& d) { return d.getNewOriginalNetworkId(); }),
                      probe<ServiceMoveDescriptor>("new_transport_stream_id", 8, 2, 0, [](auto& d) { return d.getNewTransportStreamId(); }),
                      probe<ServiceMoveDescriptor>("new_service_id", 8, 3, 0, [](auto& d) { return d.getNewServiceId(); })}});

    // The fallback for the id is 65535, not the 0 that the data_broadcast case expects for its
    // field of the same name. The id is complete at 4 bytes, and the selector takes whatever
    // follows, here one byte at a total of 5.
    cases.push_back({"data_broadcast_id", K::DataBroadcastId,
                     {0x66, 0x03, 0x01, 0x06, 0x42},  // data_broadcast_id 0x0106, id_selector_byte
                     {probe<DataBroadcastIdDescriptor>("data_broadcast_id", 4, 0x0106, 65535, [](auto& d) { return d.getDataBroadcastId(); }),
                      probe<DataBroadcastIdDescriptor>("id_selector", 5, 0x42, -1, [](auto& d) {
                          uint16_t length = 0;
                          const uint8_t* run = d.getIdSelector(length);
                          return firstByte(run, length);
                      })}});

    // Two counted runs make the later offsets variable. selector_length 1 puts the language code
    // at byte offset 7, right after 0x7E, and the text length at offset 10. The minimum of 10 is 2
    // header bytes, 2 for the id, 1 for the tag, 1 for the selector length, 1 selector byte and 3
    // letters; lengthening the selector raises it equally.
    cases.push_back({"data_broadcast", K::DataBroadcast,
                     {0x64, 0x0A,
                      0x00, 0x05,       // data_broadcast_id
                      0x11,             // component_tag
                      0x01, 0x7E,       // selector_length, selector_byte
                      'f', 'r', 'a',    // ISO_639_language_code
                      0x01, 'x'},       // text_length, text
                     {probe<DataBroadcastDescriptor>("data_broadcast_id", 10, 5, 0, [](auto& d) { return d.getDataBroadcastId(); }),
                      probe<DataBroadcastDescriptor>("component_tag", 10, 0x11, 0, [](auto& d) { return d.getComponentTag(); }),
                      probe<DataBroadcastDescriptor>("selector", 10, 0x7E, -1, [](auto& d) {
                          uint16_t length = 0;
                          // Must return the byte after selector_length, 0x7E, and not the length
                          // byte itself, which is 1.
                          const uint8_t* run = d.getSelector(length);
                          return firstByte(run, length);
                      }),
                      probe<DataBroadcastDescriptor>("language", 10, 'f', -1, [](auto& d) {
                          char code[3] = {};
                          return d.getLanguage(code) == 0 ? int64_t{code[0]} : int64_t{-1};
                      }),
                      probe<DataBroadcastDescriptor>("text", 12, 1, -1, [](auto& d) {
                          DvbString* text = d.getText();
                          // At 11 bytes text_length already announces one character that is not
                          // there, and the result must still be -1. The character at byte 12 makes
                          // it 1.
                          return text == nullptr ? int64_t{-1} : int64_t{text->getRawLength()};
                      })}});

    // The label is the low 20 bits of F7 3D 2D, 0x73D2D or 474413; the top four bits are reserved
    // and must be masked off. Split 5, 4, 5 and 6 bits wide, it gives 01110 = 14, 0111 = 7, 10100
    // = 20 and 101101 = 45. The day and hour fields each cross a byte boundary or end inside a
    // byte, so shifts matter.
    cases.push_back({"PDC", K::PDC,
                     {0x69, 0x03, 0xF7, 0x3D, 0x2D},  // reserved, day 14, month 7, hour 20, minute 45
                     {probe<PDCDescriptor>("programme_identification_label", 5, 474413, 0, [](auto& d) { return d.getProgrammeIdentificationLabel(); }),
                      probe<PDCDescriptor>("day", 5, 14, 0, [](auto& d) { return d.getDay(); }),
                      probe<PDCDescriptor>("month", 5, 7, 0, [](auto& d) { return d.getMonth(); }),
                      probe<PDCDescriptor>("hour", 5, 20, 0, [](auto& d) { return d.getHour(); }),
                      probe<PDCDescriptor>("minute", 5, 45, 0, [](auto& d) { return d.getMinute(); })}});

    // The fallback of -1 keeps an absent identifier apart from a present byte of 0x00.
    cases.push_back({"ancillary_data", K::AncillaryData, {0x6B, 0x01, 0x40},
                     {probe<AncillaryDataDescriptor>("ancillary_data_identifier", 3, 0x40, -1, [](auto& d) { return d.getAncillaryDataIdentifier(); })}});

    cases.push_back({"adaptation_field_data", K::AdaptationFieldData, {0x70, 0x01, 0x01},
                     {probe<AdaptationFieldDataDescriptor>("adaptation_field_data_identifier", 3, 1, -1, [](auto& d) { return d.getAdaptationFieldDataIdentifier(); })}});

    // The five bytes form one 40-bit run with fields 4, 6, 7, 14, 6, 1 and 2 bits wide, most of
    // them crossing byte boundaries. For example, fsize takes the low 7 bits of 0x87 and the high
    // 7 bits of 0xD0, 0000111 1101000, which is 1000. The rates in Hz and bit/s are looked up from
    // the codes: 13 stands for 48000 and 15 for 768000.
    cases.push_back({"DTS", K::DTS,
                     {0x7B, 0x06,
                      0xD3, 0xCF, 0x87, 0xD0, 0x15,  // sample_rate 13, bit_rate 15, nblks 31, fsize 1000, surround 2, lfe 1, ext 1
                      0xAD},                         // additional_info
                     {probe<DTSDescriptor>("sample_rate_code", 3, 13, -1, [](auto& d) { return d.getSampleRateCode(); }),
                      probe<DTSDescriptor>("sample rate", 7, 48000, 0, [](auto& d) { return d.getSampleRate(); }),
                      probe<DTSDescriptor>("bit_rate_code", 7, 15, -1, [](auto& d) { return d.getBitRateCode(); }),
                      probe<DTSDescriptor>("bit rate", 7, 768000, 0, [](auto& d) { return d.getBitRate(); }),
                      probe<DTSDescriptor>("nblks", 7, 31, -1, [](auto& d) { return d.getNblks(); }),
                      probe<DTSDescriptor>("fsize", 7, 1000, 0, [](auto& d) { return d.getFsize(); }),
                      probe<DTSDescriptor>("surround_mode", 7, 2, 0, [](auto& d) { return d.getSurroundMode(); }),
                      probe<DTSDescriptor>("lfe_flag", 7, 1, 0, [](auto& d) { return d.getLfeFlag(); }),
                      probe<DTSDescriptor>("extended_surround_flag", 7, 1, 0, [](auto& d) { return d.getExtendedSurroundFlag(); }),
                      probe<DTSDescriptor>("additional_info", 8, 0xAD, -1, [](auto& d) {
                          uint16_t length = 0;
                          const uint8_t* run = d.getAdditionalInfo(length);
                          return firstByte(run, length);
                      })}});

    // Each field becomes readable as its own byte arrives, at 3, 4, 5 and 6 bytes. The AAC_type
    // byte is there because the top bit of 0x80 is set; clearing that flag would change what the
    // next byte means, so the last two probes would need new values.
    cases.push_back({"AAC", K::AAC,
                     {0x7C, 0x04,
                      0x58,   // profile_and_level
                      0x80,   // AAC_type_flag 1
                      0x03,   // AAC_type
                      0x5A},  // additional_info
                     {probe<AACDescriptor>("profile_and_level", 3, 0x58, -1, [](auto& d) { return d.getProfileAndLevel(); }),
                      probe<AACDescriptor>("AAC_type_flag", 4, 1, 0, [](auto& d) { return d.getAacTypeFlag(); }),
                      probe<AACDescriptor>("AAC_type", 5, 3, -1, [](auto& d) { return d.getAacType(); }),
                      probe<AACDescriptor>("additional_info", 6, 0x5A, -1, [](auto& d) {
                          uint16_t length = 0;
                          // The run must begin after AAC_type, so the first byte is 0x5A and not
                          // 0x03.
                          const uint8_t* run = d.getAdditionalInfo(length);
                          return firstByte(run, length);
                      })}});

    return cases;
}

}  // namespace orv::test
