// How many records of the open table the record number can reach.
#pragma once

#include <cstdint>

// 0 when no table is open; at most kMaxDbRecord, the largest record number.
int32_t db_record_count();
