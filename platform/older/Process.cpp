/*
 * Hands process exit to RT, passing the status on unchanged.
 */
#include "Process.h"

#include "../RT.h"

namespace Process {
// RT::Exit must not return, since Exit is declared [[noreturn]].
void Exit(int32_t status) { RT::Exit(status); }
}  // namespace Process
