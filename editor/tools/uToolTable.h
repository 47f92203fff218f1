#pragma once

#include "editor/tools/TTool.h"
#include "editor/uToolKind.h"

// The tool that runs the steps of a ToolKind. Kinds without a tool of their
// own get the default steps of TTool.
const TTool& ToolForKind(TToolKind kind);
