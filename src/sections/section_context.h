// The source context with the object module being written.
#pragma once

#include "sections/object_writer.h"
#include "source/source_context.h"

namespace zarn {

struct SectionContext : SourceContext {
  explicit SectionContext(Host& h) : SourceContext(h) {
    // The records read the module name where the module keeps it, whatever it is
    // set to later; so the context is never copied.
    object.records.setModuleName(View(module.ModuleName));
  }
  SectionContext(const SectionContext&) = delete;
  SectionContext& operator=(const SectionContext&) = delete;
  ObjectWriter object;
};

}  // namespace zarn
