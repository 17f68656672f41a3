# i386 FreeBSD relocatable objects with clang, freestanding: no FreeBSD headers
# or libraries exist here, so nothing is ever linked.
set(CMAKE_SYSTEM_NAME FreeBSD)
set(CMAKE_SYSTEM_PROCESSOR i386)

set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET i386-unknown-freebsd)
set(CMAKE_CXX_COMPILER_TARGET i386-unknown-freebsd)

set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# -nostdlibinc: only clang's own headers (stdint.h, stddef.h), never the host's /usr/include.
# -msse2 -mfpmath=sse: float math in SSE registers; the x87 default keeps excess precision.
set(CMAKE_C_FLAGS_INIT "-ffreestanding -nostdlibinc -msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-ffreestanding -nostdlibinc -msse2 -mfpmath=sse")

