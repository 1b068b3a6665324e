// The directives that take room at the location: BSS and BES reserve a block, BYTE,
// DATA and TEXT place values, in pass 1 and in pass 2.
#pragma once

#include "listing/listing.h"
#include "sections/object_writer.h"
#include "source/diagnostics.h"
#include "source/expression.h"
#include "source/location.h"
#include "source/module_state.h"
#include "source/scanner.h"
#include "statements/labels.h"
#include "statements/pass2_state.h"
#include "tables/mnemonics.h"

namespace zarn {

inline constexpr int kTextLimit = 53;  // characters one TEXT statement can hold

/// What pass 1 counts a statement's room with: the scanner with its diagnostics, the
/// location and the run's evaluator (for the size of a block). Built from any run
/// that holds these parts.
struct RoomParts {
  template <class Run>
  RoomParts(Run& run)  // NOLINT(google-explicit-constructor): a run reads as its parts
      : scan(run.scan), diag(run.diag), loc(run.loc), expression(run.expression) {}

  Scanner& scan;
  Diagnostics& diag;
  LocationState& loc;
  const ExpressionParts& expression;
};

/// What pass 2 places values and blocks with: besides the parts of pass 1, the
/// module's options, the object writer, the label check, the listing and the
/// statement loop's state.
struct PlacedParts : RoomParts {
  template <class Run>
  PlacedParts(Run& run)  // NOLINT(google-explicit-constructor): a run reads as its parts
      : RoomParts(run),
        module(run.module),
        object(run.object),
        label(run),
        listing(run.listing),
        listed(run),
        pass2(run.pass2) {}

  const ModuleState& module;
  ObjectWriter& object;
  LabelParts label;
  const Listing& listing;
  ListingParts listed;
  Pass2State& pass2;
};

/// BSS reserves its block before the label, BES after it; an unusable size
/// reserves nothing (pass 2 reports it).
void ReservePass1(const RoomParts& as, DirectiveCode code);
void ReservePass2(const PlacedParts& as, DirectiveCode code);

/// BYTE and DATA in pass 1: each comma-separated item takes one byte or one word;
/// an empty field is one item. TEXT: the characters of its string.
void DataPass1(const RoomParts& as, DirectiveCode code);
void TextPass1(const RoomParts& as);

/// BYTE, DATA and TEXT in pass 2: the values to the object, then to the listing.
void DataPass2(const PlacedParts& as, DirectiveCode code);

}  // namespace zarn
