#pragma once

#include <memory>

#include "engine/model/store/StoreCollectors.h"

namespace orv {

// The CRID collector of the SI table store: from every SDT and NIT stored it records the default
// authorities (the SDT's services, then the NIT's network loop and its transport streams), and
// from every EIT stored the CRIDs of the content_identifier_descriptors of its events, into one
// set per crid_type: 1 or 0x31 programme, 2 or 0x32 series, 3 or 0x33 recommendation (any other
// type is not kept). Groups, sets and authorities are emptied by reset, at the end of each input.
//
// Tables are collected on "Searcher", groups taken and the collector reset on "ScanRunner"; the
// two never overlap, so there is no lock.
std::unique_ptr<CridCollector> newCridCollector();

// The set a crid_type goes to: 0 programme, 1 series, 2 recommendation; -1 for any other type.
int cridSetIndex(uint8_t cridType);

}  // namespace orv
