#pragma once

// One check that the lists of one scan agree with each other, for the end-to-end scan tests, whole
// and stopped, whatever else each of them asserts: the next contradiction between two lists is
// found by every test that scans.
//
// - A PID whose sections a list calls read has packets in its PID list row: every PID of a
//   section list row; every CA PID whose EMMECM row counts sections; the PMT PID (the PID list row
//   whose Reference names "Program N PMT") of every program whose PMT the tables took (a program
//   the program list lists a component of) or that a PAT.ProgramsNotTaken row names as read.
// - In a stopped scan, every row that calls something absent from the input (not transmitted, not
//   sent, "No ... found", without a data stream, not seen, missing, absent, not repeated, not
//   referenced, "No packets", ..., in whatever case a list words it) says that it is of the part read ("... before the scan was
//   stopped", "(scan stopped)"): the rest of the file may carry it.
// - Nothing says the input holds no transport stream beside a table the scan took.
// - No list is left out by a Stop ("Not listed: the scan was stopped ..."), and the PID list, the
//   PCR list and the health check are never cut short: a stopped scan writes every list of what its
//   part read holds (one that grows with the programs is cut short at most, and says so).

#include <map>
#include <string>
#include <vector>

namespace orv::test {

// Every list's rows, each as its cells, by list name.
using ListCells = std::map<std::string, std::vector<std::vector<std::string>>>;

// The cells of rows that hold them (RecordedRow, say).
template <class Row>
ListCells cellsOf(const std::map<std::string, std::vector<Row>>& lists)
{
    ListCells cells;
    for (const auto& [name, rows] : lists)
        for (const Row& row : rows)
            cells[name].push_back(row.cells);
    return cells;
}

enum class ScanEnd { Whole, Stopped };

// What contradicts itself in the lists of one scan, one line for each row at fault (empty when
// they agree).
std::vector<std::string> listDisagreements(const ListCells& lists, ScanEnd end);

}  // namespace orv::test
