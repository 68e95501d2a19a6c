#pragma once

namespace orv {

class ReceiverProfile;
class SectionRouter;

// Installs the collectors of the tables the generic sub-table collector does not serve: the EIT
// (0x4E-0x6F and 0xD1), the AIT (0x74) and RCT (0x76), the TDT (0x70) and TOT (0x73). The AIT and
// RCT copies come from the router's pool.
void installTableCollectors(SectionRouter& router, ReceiverProfile* profile);

}  // namespace orv
