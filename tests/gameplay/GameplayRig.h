// The fixture lives in tests/common/GameplayRig.h; this name stays for tests written against it.
#pragma once

#include "common/GameplayRig.h"
