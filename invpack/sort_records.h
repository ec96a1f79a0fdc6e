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

}  // namespace karv
