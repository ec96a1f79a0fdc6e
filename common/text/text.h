// The text helpers now live in platform/text/text.h; this header forwards to them for
// the files that still include them here, until they include the new path.
#pragma once
#include "platform/text/text.h"
