// Screen moved to engine/frame/; this name stays for the code that includes it here.
#pragma once

#include "engine/frame/Screen.h"
