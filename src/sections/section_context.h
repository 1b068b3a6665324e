// The source context with the object module being written.
#pragma once

#include "sections/object_writer.h"
#include "source/source_context.h"

namespace zarn {

struct SectionContext : SourceContext {
  using SourceContext::SourceContext;
  ObjectWriter object;
};

}  // namespace zarn
