// The inventory file's layout now lives in common/records/inventory_file.h; this header
// only forwards to it for the benchmark that still includes it here.
#pragma once
#include "common/records/inventory_file.h"
