// In-place sort of fixed-size records by a byte range of each record.
#pragma once
#include <cstdint>

namespace karv {

// Sorts count records of recordSize bytes at table, ascending by the key made of bytes
// firstKey to lastKey (1-based, inclusive) compared as unsigned bytes. Quicksort with
// an explicit stack of pending ranges; no copy of the records is made, only the pivot
// key is held aside. Records with equal keys may change their order.
// Pre: 1 <= firstKey <= lastKey <= recordSize.
void SortRecords(uint8_t* table, int recordSize, int firstKey, int lastKey, int count);

// Moves every record whose bytes firstByte to lastByte (1-based, inclusive) are all
// blanks behind the others, in place, keeping the order within both groups. Returns
// the number of records that are not blank, which now come first.
int MoveBlankRecordsLast(uint8_t* table, int recordSize, int firstByte, int lastByte, int count);

}  // namespace karv
