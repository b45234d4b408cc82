// The fixture lives in tests/common/MenuEngine.h; this name stays for tests written against it.
#pragma once

#include "common/MenuEngine.h"
