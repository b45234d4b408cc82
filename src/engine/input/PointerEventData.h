// The pointer event moved to engine/scene/ (components receive it); this name stays for the
// code that includes it here.
#pragma once

#include "engine/scene/PointerEventData.h"
