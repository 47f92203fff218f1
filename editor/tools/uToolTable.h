#pragma once
#include <cstdint>

#include "editor/tools/TTool.h"

// The tool that runs the steps of a ToolKind. Kinds without a tool of their
// own get the default steps of TTool.
const TTool& ToolForKind(std::uint8_t kind);
