// The text helpers now live in platform/text/failure_reason.h; this header forwards to them for
// the files that still include them here, until they include the new path.
#pragma once
#include "platform/text/failure_reason.h"
