// The texts the linker writes: the image in the chosen format, the map, the symbols.
#pragma once

#include <ctime>
#include <string>

#include "link/image.h"
#include "link/options.h"

namespace zarn::link {

/// The image in `options.format`; `now` dates an absolute module.
std::string ImageText(const Link& link, const Options& options, const std::tm& now);

std::string IntelHexText(const Link& link);
std::string SRecordText(const Link& link);
std::string BinaryImage(const Link& link, const Options& options);
std::string AbsoluteModuleText(const Link& link, const std::tm& now);

/// The map: modules, commons, globals by name and by address, unresolved secondary
/// references, locals, the entry point and the ranges written.
std::string MapText(const Link& link);

/// One "NAME = $XXXX" line per global and per distinct local name and address,
/// sorted by address, then by name.
std::string SymbolText(const Link& link);

}  // namespace zarn::link
