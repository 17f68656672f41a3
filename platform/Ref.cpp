/*
 * Tests subtyping along the super links and reports a failed downcast as fatal.
 */
#include "Ref.h"

#include "RT.h"

namespace Ref {

bool IsSubtype(const Type* type, const Type* ancestor) noexcept {
  // Starts at type itself, so a type is its own subtype; a null type gives false.
  for (; type != nullptr; type = type->super) {
    if (type == ancestor) return true;
  }
  return false;
}

void NarrowFailed(const std::source_location& where) noexcept {
  RT::Fatal("failed downcast of a reference", where.file_name(), static_cast<int>(where.line()));
}

}  // namespace Ref
