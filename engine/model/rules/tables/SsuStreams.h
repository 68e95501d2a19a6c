#pragma once

#include <cstdint>
#include <functional>

namespace orv {

class PmtTable;

// The system software update carousels of a program (DSM-CC streams with data_broadcast_id
// 0x000A), as the component classifier tells them.

// Calls visit(elementary_PID) for every such stream of the PMT, in loop order.
void forEachSsuStream(PmtTable& pmt, const std::function<void(uint16_t)>& visit);
// The PMT has at least one.
bool hasSsuStream(PmtTable& pmt);

}  // namespace orv
