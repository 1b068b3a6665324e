// The linked program: placed modules, commons, global symbols and the bytes written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "link/object_input.h"

namespace zarn::link {

inline constexpr std::uint32_t kMemorySize = 0x10000;

struct Common {
  std::string name;  // 6 characters
  std::uint16_t size = 0;
  std::uint32_t base = 0;
};

struct GlobalSymbol {
  std::string name;  // 6 characters
  std::uint16_t value = 0;
  int module = 0;  // index into Link::modules of the (first) definer
};

/// A local symbol of option S after relocation.
struct LocalSymbol {
  std::string name;
  std::uint16_t value = 0;
  int module = 0;
};

struct UnresolvedReference {
  std::string name;
  int module = 0;
};

/// Everything the outputs are made from.
struct Link {
  std::vector<std::string> files;  // every input and library file, by index
  std::vector<Module> modules;     // loaded modules in load order
  std::vector<Common> commons;     // in order of first appearance
  std::vector<GlobalSymbol> globals;
  std::vector<LocalSymbol> locals;
  std::vector<UnresolvedReference> unresolved;  // SREF names nothing defines
  std::optional<std::uint16_t> entry;
  std::vector<std::uint8_t> memory = std::vector<std::uint8_t>(kMemorySize, 0);
  std::vector<std::int32_t> writer = std::vector<std::int32_t>(kMemorySize, -1);  // module
};

/// A run of consecutive written addresses, both ends included.
struct AddressRun {
  std::uint32_t lo = 0;
  std::uint32_t hi = 0;
};

/// The runs of written addresses in address order.
std::vector<AddressRun> WrittenRuns(const Link& link);

}  // namespace zarn::link
