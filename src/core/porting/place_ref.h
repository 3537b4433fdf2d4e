#pragma once

#include <type_traits>

#include "feedback/import_report.h"
#include "feedback/source_place.h"

namespace ordal {

// Where a value stands, worked out only when a finding names it: most values have none, and
// naming the cell ("B7", its column's title) for each of them costs more than its rules.
// Holds a reference: it lives no longer than the call it is passed to.
class PlaceRef {
 public:
  // NOLINTNEXTLINE(google-explicit-constructor): a place stands wherever one is wanted.
  PlaceRef(const SourcePlace& place)
      : object_(&place), make_([](const void* p) { return *static_cast<const SourcePlace*>(p); }) {}
  template <typename Make>
  requires(std::is_invocable_r_v<SourcePlace, const Make&> &&
           !std::is_same_v<std::remove_cvref_t<Make>, SourcePlace> &&
           !std::is_same_v<std::remove_cvref_t<Make>, PlaceRef>)
      // NOLINTNEXTLINE(google-explicit-constructor)
      PlaceRef(const Make& make)
      : object_(&make), make_([](const void* p) { return (*static_cast<const Make*>(p))(); }) {}

  SourcePlace operator()() const { return make_(object_); }

 private:
  const void* object_;
  SourcePlace (*make_)(const void*);
};

}  // namespace ordal
