/*
 * Fixes the headings and width of the result lists in constant arrays that live as long as the
 * program, so a span over one never dangles. The list manager pairs a table with a slot and a
 * view. ListReportBase adds the headings to the view in array order and keeps their count, from
 * which the row of a stopped scan gets its empty cells. The filler count of an empty-list row is
 * instead an argument of the caller, so check those calls when a table changes width.
 */
#pragma once

// The columns of every result list, in the order each report adds them to its view. One table per
// list; the reports and the manager's frame rows read the same tables.

#include <span>

namespace orv::listcolumns {

using Columns = std::span<const char* const>;

// With five headings, a stopped scan writes its message and 5 - 1 = 4 empty cells.
inline constexpr const char* kPidList[] = {"PID", "Reference", "Delivery (Kbps)", "CC_Error", "Notes"};
inline constexpr const char* kSectionList[] = {"Table", "PID", "Sub Table", "Version", "Comments"};
inline constexpr const char* kRepetition[] = {"Table",        "PID",          "Sections", "CRC_error",
                                              "Avg Interval", "Max Interval", "Comments"};
inline constexpr const char* kPcr[] = {"Program", "PCR PID", "PCRs", "Interval", "PCR_error", "Comments"};
inline constexpr const char* kProgramList[] = {"Program", "PID", "Component", "Tag(s)", "Comments"};
inline constexpr const char* kSubtitles[] = {"Subtitle Service", "PID", "Page-ID", "Pages",
                                             "Segments",         "CLUT", "DDS",   "Comments"};
inline constexpr const char* kTeletext[] = {"Teletext Service", "PID",     "Initial Page", "Line",
                                            "Mode",             "Packets", "Comments"};
inline constexpr const char* kVbi[] = {"VBI Service", "PID", "Line", "Packets", "Comments"};
inline constexpr const char* kAudio[] = {"Stream", "PID", "Frames", "Profile", "Sample", "Rate(Kbps)", "Comments"};
inline constexpr const char* kEmmEcm[] = {"EMM/ECM", "PID", "Sections", "TableId(s)", "Comments"};
inline constexpr const char* kSoftwareUpdate[] = {"Software Update", "PID",     "OUI",     "Type",
                                                  "Groups",          "Modules", "Comments"};
inline constexpr const char* kMetadata[] = {"Metadata Service", "PID", "Modules", "Objects", "Comments"};
// Shared by the Mheg5, GuidePlusList and HbbtvList slots, so an edit here changes all three lists.
inline constexpr const char* kCarousel[] = {"Object Carousel", "PID", "Modules", "Objects", "Comments"};
// A single column: the stopped row gets 1 - 1 = 0 empty cells and is the message alone.
inline constexpr const char* kStreamHealth[] = {"Transport Stream Health Check"};
inline constexpr const char* kMultiplexes[] = {"Network", "Multiplex", "Type", "Modulation", "Services", "Comments"};
inline constexpr const char* kBouquets[] = {"Bouquet", "Transport", "Services", "Comments"};
inline constexpr const char* kTargetRegions[] = {"Multiplex",  "Service",        "LCN",
                                                 "Service-Id", "Target Regions", "Comments"};
inline constexpr const char* kNetworkChanges[] = {"Network", "Cell", "Details", "Comments"};
// Serves both service lists, of the actual and of the other transport streams.
inline constexpr const char* kServices[] = {"Multiplex", "Service", "LCN",    "Service-Id", "Type",
                                            "Running",   "freeCA",  "CMS",    "Comments"};
inline constexpr const char* kSimulcast[] = {"LCN", "Simulcast Service", "Comments"};
// Serves the service linkages and the event linkages alike.
inline constexpr const char* kLinkage[] = {"Linkage", "Description", "Comments"};
inline constexpr const char* kEitPresentFollowing[] = {"Service", "LCN", "EITpf", "Events", "Comments"};
inline constexpr const char* kEitSchedule[] = {"Service", "LCN", "EITsch", "Events", "Comments"};
// The programme, series and recommendation lists share these headings; the kind of CRID is not
// told by a column.
inline constexpr const char* kCrids[] = {"CRID", "Locator", "EventID", "Event Name", "Comments"};

}  // namespace orv::listcolumns
